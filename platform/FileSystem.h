#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ByteBuffer.h"
#include "platform/HeldDataFile.h"

// File services on CP932 paths. Names on disk are UTF-8; folders reached from the system (the
// executable's, the current directory) may hold characters without a CP932 form, which come
// in escaped (cp932::FromSystemName) and go back out as they were. A path that is neither
// CP932 nor escaped names no file, and a file name in a folder search that has no CP932 form
// is never listed or matched.
namespace files {

// True for an existing regular file (a symbolic link to one counts); a folder does not count.
bool FileExists(std::string_view path);

// Reads the whole file while denying writers (a shared advisory lock, so a copy of the
// program that is writing the file keeps this one out). Fails with "ファイル %s は開けません",
// also for a file longer than `largest` bytes, which is refused before anything is read.
ByteBuffer ReadWholeFile(std::string_view path,
                         std::size_t largest = std::numeric_limits<std::size_t>::max());

// Replaces the file with `bytes` without ever destroying the previous file: the bytes go to a
// new temporary file in the same folder, are flushed to disk and renamed over the file in one
// step. A read-only file, a missing folder or a file another copy of the program holds fail
// with "ファイル %s を作成できません", and the previous file stays byte for byte as it was.
// The file's owner, group, mode and extended attributes are kept as far as the process and the
// file system may set them (the content never fails for them); a new file gets the folder's
// group and mode as NewFileAccessIn gives them; a symbolic link is written through to its
// target; a hard-linked file is written in place once the bytes are safe in the temporary
// file, so that every name sees them. `heldFd`, when not -1, is a descriptor of the file by
// which the caller already holds its lock.
void WriteWholeFile(std::string_view path, std::string_view bytes, int heldFd = -1);

// The same, though only while the path still names the file `expected` stamps (the same
// device, inode, size and modification time; no file when it does not exist), looked at once
// the new bytes are safe and just before they take its place. False, with nothing written,
// when it names another. The new file takes owner, group, mode and attributes from the user's
// own file `ownFd` (the one opened, whatever now stands at the path), or a new file's where
// it is -1; it is written in place of a hard-linked file only when that is the very file.
bool ReplaceWholeFile(std::string_view path, std::string_view bytes, const FileStamp& expected,
                      int heldFd, int ownFd);

// What tells a leftover of this program's saves from a file that merely has its name.
struct LeftoverChecks {
  // Whether a file starting with `head` (at most its first 64 bytes) may be a save cut short.
  std::function<bool(std::string_view head)> mayBeSave;
  // Whether these whole bytes are what a save of the data file was about to write when the
  // run ended, as the journal of that run records it.
  std::function<bool(std::string_view bytes)> wasBeingSaved;
  // Whether a data file holding `current` may take those `bytes` from an interrupted copy: it
  // holds what the copy started from, or what the copy left part-way, and nothing that came
  // later.
  std::function<bool(std::string_view current, std::string_view bytes)> copyMayFinish;
};

// Tidies what saves of this data file that a crash ended left behind, where no running save
// holds it. Only the user's own single-linked files of the saves' name forms are looked at: a
// temporary file still being written is removed when it may be a save; one whose whole content
// was being copied into a hard-linked data file, and that holds what the save was writing, is
// copied in first, so that the file is whole again, unless the file has taken content that came
// later (a save through another of its names): that stays, and the journal of the interrupted
// save gives back what it lacks. Anything else stays as it is.
void RemoveLeftoverSaves(std::string_view dataPath, const LeftoverChecks& checks);

// The process's current directory, without a trailing "/".
std::string CurrentDirectory();

// Changes the process's current directory. Fails with the I/O error text of the failed
// change: "File not found", "Invalid filename", "File access denied" or "I/O error %d".
void SetCurrentDirectory(std::string_view path);

// The folder as the operating system reports it once made current (symbolic links and ".."
// resolved), without a trailing "/". The current directory is changed only for the while and
// then restored, also when it has been removed meanwhile. Fails like SetCurrentDirectory when
// the folder cannot be made current.
std::string ResolveFolder(std::string_view folder);

// Names (without folder) of the files in `folder` matching `mask`, which is "*.*" for every
// file or "*." followed by an extension compared without regard to letter case, or several
// of these joined by ";" (a name matching any of them). Folders,
// ".", ".." and hidden files (names beginning with ".") are skipped. Order is the
// directory's own. Fails like SetCurrentDirectory when the folder cannot be read.
std::vector<std::string> SearchFolder(std::string_view folder, std::string_view mask);

// Renames `from` to `to`, both taken relative to `folder` unless absolute. Never replaces an
// existing file or folder. False when nothing was renamed.
bool RenameWithoutReplacing(std::string_view folder, std::string_view from, std::string_view to);

// Full path of the running executable as it was started: a link to the program keeps its own
// folder, so that a per-user folder linking to an installed program is the program's folder.
// Where the start named no folder or another file, the program file's own path.
std::string ExecutablePath();

}  // namespace files
