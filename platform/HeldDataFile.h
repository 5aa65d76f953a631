#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ByteBuffer.h"
#include "platform/PosixFile.h"

namespace files {

// Takes a file's bytes a part at a time while the file is read.
using PartReader = std::function<void(std::string_view part)>;

// What a data file was when this run opened it.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  mode_t mode = 0;  // the file's type and permission bits
};

// The stamp of what `status` describes.
FileStamp StampOf(const struct stat& status);
// Whether `status` describes the stamped file with the same size and modification time.
bool SameStamp(const struct stat& status, const FileStamp& stamp);

// The file the path names now, as a save finds it before replacing it.
struct CurrentFile {
  enum class Kind { Missing, Read, Unreadable };
  Kind kind = Kind::Missing;
  ByteBuffer bytes;
  // Held while it is read and replaced when it is another file than the one opened.
  posix::UniqueFd other{-1};
  // The file read, as it was before it was read: a save puts its bytes in its place only while
  // the path still names it so.
  FileStamp stamp;
};

// The data file this running copy has opened, held for the whole run by an exclusive advisory
// lock (the system releases it when the process dies), so that a second running copy that
// opens it is refused. A data file that is not on disk yet is held through a hidden lock file
// beside it (".<name>.lock"), made exclusively and removed again only when this run made it. A
// lock an ended run of the user's left (an empty file no copy holds) is replaced; one that
// exists but cannot be opened, or that another copy holds, means the file is held elsewhere.
// Where no lock can be made (a folder that cannot be written, where nothing could be saved
// either, or a name taken by something that is no lock) the file is not held.
class HeldDataFile {
 public:
  HeldDataFile() = default;
  HeldDataFile(const HeldDataFile&) = delete;
  HeldDataFile& operator=(const HeldDataFile&) = delete;
  ~HeldDataFile() { Release(); }

  // Holds the regular file `path` (CP932) names; a folder or a missing name is no file. Fails
  // with "データファイル %s は別のウィンドウで開かれています" when another copy holds it, or
  // "ファイル %s は開けません" when it exists but cannot be opened; nothing is held then.
  void Hold(std::string_view path);
  // The held file's whole bytes; empty when it was not on disk. Fails with
  // "ファイル %s は開けません". The file is then as it was read. `eachPart`, when set, is
  // given the bytes in order, a part at a time as they are read, and together all of them.
  ByteBuffer Read(const PartReader& eachPart = {});
  void Release();

  bool IsHeld() const { return held_; }
  const FileStamp& Opened() const { return opened_; }
  // The held data file; -1 when it was not on disk.
  int Fd() const { return file_.Get(); }
  // Whether the path still names the file that was opened, with the same size and
  // modification time, or still names none when none was there.
  bool Unchanged() const;
  // Whether the path is now a symbolic link that did not stand there when the file was held:
  // a save never writes through it.
  bool LinkPutInPlace() const;
  // Whether the path names the very same folder or other non-file it named when held.
  bool SameNonFileAsHeld() const;
  // Whether the held file is still as it was read and holds exactly `bytes`; read again only
  // when its size and modification time say nothing against it.
  bool HoldsAsRead(std::string_view bytes) const;
  // Reads what the path names now; a file other than the one held is locked as the held one
  // is, and refused (Unreadable) when another copy holds it.
  CurrentFile ReadCurrent() const;

 private:
  void RemoveOwnLock() const;

  std::string path_;        // CP932
  std::string systemPath_;  // UTF-8
  posix::UniqueFd file_{-1};
  posix::UniqueFd lockName_{-1};
  std::string lockPath_;  // UTF-8 path of the lock file this run made, or empty
  FileStamp opened_;
  FileStamp named_;                      // the path's own entry when held, a link not followed
  std::optional<std::string> linkText_;  // what that entry names when it is a link
  bool held_ = false;
};

}  // namespace files
