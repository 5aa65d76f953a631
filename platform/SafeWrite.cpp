#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/FileCalls.h"
#include "platform/FileSystem.h"
#include "platform/HiddenName.h"
#include "platform/MessageText.h"
#include "platform/MetadataCalls.h"
#include "platform/NewFileAccess.h"
#include "platform/PosixFile.h"
#include "platform/RescueFile.h"

namespace files {
namespace {

using posix::FolderOf;
using posix::UniqueFd;
using posix::WriteAll;

constexpr int kMaxLinksFollowed = 40;  // the kernel's own limit within one path

std::string NameOf(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// The file a path really names: symbolic links are followed, a chain of them and a dangling
// one too, relative targets being taken from the link's folder. nullopt for a loop or an
// unreadable step.
std::optional<std::string> ResolveLinks(std::string path) {
  for (int followed = 0;; ++followed) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) {
      return errno == ENOENT ? std::optional(path) : std::nullopt;
    }
    if (!S_ISLNK(status.st_mode)) return path;
    const std::optional<std::string> target = posix::ReadSymbolicLink(path);
    if (followed == kMaxLinksFollowed || !target) return std::nullopt;
    path = target->starts_with('/') ? *target : FolderOf(path) + "/" + *target;
  }
}

// Marks of the temporary files: one being written, and one whole and flushed that is being
// copied into a hard-linked file.
constexpr std::string_view kSavingMark = ".saving-";
constexpr std::string_view kCopyingMark = ".copying-";
constexpr std::size_t kRandomPart = 6;     // mkostemp's XXXXXX
constexpr std::size_t kLeftoverHead = 64;  // what tells a save's start

// The start of the names of the target's temporary files: ".<name>" and the mark (or their
// short form when the whole name would not fit), then six random characters.
std::string TemporaryPrefix(const std::string& name, std::string_view mark = kSavingMark) {
  const std::string whole =
      FittingName(name, ".", std::string(mark) + std::string(kRandomPart, 'X'));
  return whole.substr(0, whole.size() - kRandomPart);
}

// A hidden file beside the target, locked while it is written (so that an open of the data
// file in another copy never takes it for a crash's leftover), removed again unless it was
// renamed into the target's place.
// What mkostemp puts in place of XXXXXX.
bool IsRandomPart(std::string_view part) {
  return std::all_of(part.begin(), part.end(), [](const char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

// The first `most` bytes of a leftover, or all when it is shorter; nullopt when they cannot be
// read.
std::optional<std::string> ReadLeftover(int fd, const struct stat& status, std::size_t most) {
  return posix::ReadFirstBytes(fd, std::min(static_cast<std::size_t>(status.st_size), most));
}

// The whole bytes of the file at `path`, a link not followed; nullopt when they cannot be read.
std::optional<std::string> ReadWhole(const std::string& path) {
  const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat status;
  if (!fd.IsOpen() || fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode))
    return std::nullopt;
  return ReadLeftover(fd.Get(), status, std::string::npos);
}

class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target)
      : path_(FolderOf(target) + "/" + TemporaryPrefix(NameOf(target)) +
              std::string(kRandomPart, 'X')),
        fd_(Calls().MakeTemporary(path_.data(), O_CLOEXEC)),
        exists_(fd_.IsOpen()) {
    if (exists_ && flock(fd_.Get(), LOCK_EX | LOCK_NB) != 0) fd_ = UniqueFd(-1);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (exists_) Calls().Unlink(path_.c_str());
  }

  bool IsOpen() const { return fd_.IsOpen(); }
  int Fd() const { return fd_.Get(); }
  bool Close() { return fd_.Close(); }
  // Renames it to the copying mark; it stays open and locked.
  bool MarkCopying(const std::string& target) {
    std::string copying = FolderOf(target) + "/" + TemporaryPrefix(NameOf(target), kCopyingMark) +
                          path_.substr(path_.size() - kRandomPart);
    if (Calls().Rename(path_.c_str(), copying.c_str()) != 0) return false;
    path_ = std::move(copying);
    return true;
  }
  // Leaves it where it is when it goes.
  void Keep() { exists_ = false; }
  bool RenameTo(const std::string& target) {
    if (Calls().Rename(path_.c_str(), target.c_str()) != 0) return false;
    exists_ = false;
    return true;
  }
  // Takes the place of the file at `target` in one step, only while that is the `expected`
  // file: swapped with it, which is then removed as a rename would have; any other file found
  // swapped out goes back to its place (Moved). NotSupported where the file system cannot swap.
  enum class Swap { Done, Moved, NotSupported, Failed };
  Swap SwapWith(const std::string& target, const FileStamp& expected, const std::string& dataPath) {
    struct stat own;
    if (lstat(path_.c_str(), &own) != 0) return Swap::Failed;
    if (Calls().Exchange(path_.c_str(), target.c_str()) != 0) {
      if (errno == ENOENT) return Swap::Moved;
      return errno == EINVAL || errno == ENOSYS || errno == ENOTSUP ? Swap::NotSupported
                                                                    : Swap::Failed;
    }
    struct stat out;
    if (lstat(path_.c_str(), &out) == 0 && S_ISREG(out.st_mode) && SameStamp(out, expected)) {
      Calls().Unlink(path_.c_str());
      exists_ = false;
      return Swap::Done;
    }
    // Another program put this file in place after the check: it goes back, and the caller
    // merges into it again.
    struct stat now;
    if (lstat(target.c_str(), &now) == 0 && now.st_dev == own.st_dev && now.st_ino == own.st_ino &&
        Calls().Exchange(path_.c_str(), target.c_str()) == 0) {
      return Swap::Moved;
    }
    // A third file came at the path meanwhile: the one swapped out keeps its bytes in a rescue
    // file rather than under this temporary name, which the next open would tidy away.
    const std::optional<std::string> bytes = ReadWhole(path_);
    if (!bytes || !WriteRescueFile(dataPath, *bytes)) exists_ = false;
    return Swap::Moved;
  }
  // The same, though not over a name that has come meanwhile (looked at just before the
  // rename, which every file system has); errno is EEXIST when one has.
  bool RenameNew(const std::string& target) {
    struct stat status;
    if (lstat(target.c_str(), &status) == 0) {
      errno = EEXIST;
      return false;
    }
    return errno == ENOENT && RenameTo(target);
  }

 private:
  std::string path_;
  UniqueFd fd_;
  bool exists_;
};

bool IsStickyFolder(const std::string& folder) {
  struct stat status;
  return stat(folder.c_str(), &status) == 0 && (status.st_mode & S_ISVTX) != 0;
}

void SyncFolder(const std::string& folder) {
  const UniqueFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.IsOpen()) Calls().Sync(dir.Get());
}

// Gives the new file the old one's owner, group, mode and extended attributes (ACLs among
// them), each as far as the process may set it and the file system keep it.
bool KeepWhatTheFileIs(int from, int to, const struct stat& status) {
  const MetadataCalls& calls = Metadata();
  if (calls.changeOwner(to, status.st_uid, status.st_gid) != 0 &&
      calls.changeOwner(to, static_cast<uid_t>(-1), status.st_gid) != 0) {
    // Not allowed to give it away: it stays the saving user's.
  }
  if (calls.changeMode(to, status.st_mode & 07777) != 0 && !NotKeptHere(errno)) return false;
  if (from < 0) return true;
  const ssize_t listed = flistxattr(from, nullptr, 0);
  if (listed <= 0) return true;
  std::string names(static_cast<std::size_t>(listed), '\0');
  const ssize_t got = flistxattr(from, names.data(), names.size());
  if (got < 0) return true;
  names.resize(static_cast<std::size_t>(got));
  for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    const char* name = names.c_str() + at;
    const ssize_t size = fgetxattr(from, name, nullptr, 0);
    if (size < 0) continue;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t read = fgetxattr(from, name, value.data(), value.size());
    // An attribute the process may not set (a security label, say) stays behind.
    if (read >= 0) calls.setAttribute(to, name, value.data(), static_cast<std::size_t>(read), 0);
  }
  return true;
}

enum class Copy { Done, NotStarted, Broken };

// Writes the bytes over the file in place and flushes them: every name of a hard-linked file
// sees them. The caller has made them safe in a temporary file first. Broken when the file
// may hold part of them.
Copy CopyIntoPlace(const std::string& target, const struct stat& previous, std::string_view bytes) {
  const UniqueFd file(open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat status;
  if (!file.IsOpen() || fstat(file.Get(), &status) != 0 || status.st_dev != previous.st_dev ||
      status.st_ino != previous.st_ino) {
    return Copy::NotStarted;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = Calls().WriteAt(file.Get(), bytes.data() + done, bytes.size() - done,
                                          static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return Copy::Broken;
    done += static_cast<std::size_t>(count);
  }
  const bool flushed = Calls().Truncate(file.Get(), static_cast<off_t>(bytes.size())) == 0 &&
                       Calls().Sync(file.Get()) == 0;
  return flushed ? Copy::Done : Copy::Broken;
}

enum class Outcome { Written, Failed, Moved };

// Whether `target` (links resolved) still names the stamped file, or none when none was
// stamped.
bool StillNames(const std::string& path, const std::string& target, const FileStamp& expected) {
  if (ResolveLinks(path) != target) return false;
  struct stat status;
  if (stat(target.c_str(), &status) != 0) return !expected.exists && errno == ENOENT;
  return SameStamp(status, expected);
}

// How a save replaces the file: only while the path names `expected`, when given; the new file
// takes its owner, group, mode and attributes from the file it replaces, unless `keepFrom`
// names the user's own (-1: none, as for a file not on disk).
struct Replacement {
  const FileStamp* expected = nullptr;
  std::optional<int> keepFrom;
};

// The status a new file in the folder gets.
struct stat NewFileStatus(const std::string& folder) {
  const NewFileAccess access = NewFileAccessIn(folder);
  struct stat status {};
  status.st_mode = S_IFREG | access.mode;
  status.st_uid = geteuid();
  status.st_gid = access.group;
  return status;
}

Outcome TryWriteWholeFile(std::string_view path, std::string_view bytes, int heldFd,
                          const Replacement& replacement) {
  const FileStamp* expected = replacement.expected;
  const std::optional<std::string> systemPath = cp932::ToSystemName(path);
  if (!systemPath) return Outcome::Failed;
  const std::optional<std::string> target = ResolveLinks(*systemPath);
  if (!target || NameOf(*target).empty()) return Outcome::Failed;

  // The previous file stays locked until the new one has taken its place, so no other copy of
  // the program reads or saves it in between; the caller may hold that lock already.
  const UniqueFd previous(open(target->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  struct stat status {};
  if (previous.IsOpen()) {
    if (fstat(previous.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return Outcome::Failed;
    // access() grants root everything, so a file without any write bit counts as read-only too.
    if ((status.st_mode & 0222) == 0 || access(target->c_str(), W_OK) != 0) {
      return Outcome::Failed;
    }
    struct stat held;
    const bool alreadyHeld = heldFd >= 0 && fstat(heldFd, &held) == 0 &&
                             held.st_dev == status.st_dev && held.st_ino == status.st_ino;
    if (!alreadyHeld && flock(previous.Get(), LOCK_EX | LOCK_NB) != 0) return Outcome::Failed;
  } else if (errno == ENOENT) {
    status = NewFileStatus(FolderOf(*target));
  } else {
    return Outcome::Failed;
  }
  // The new file is made in the folder, so a read-only folder refuses the save as a read-only
  // file does, for root too.
  if (!posix::IsWritableFolder(FolderOf(*target))) return Outcome::Failed;

  // A file another program or user put in the user's file's place lends the new one nothing:
  // not its owner, not its mode, not an ACL that lets someone else read it.
  int keepFd = previous.Get();
  struct stat keep = status;
  if (replacement.keepFrom) {
    keepFd = *replacement.keepFrom;
    if (keepFd < 0 || fstat(keepFd, &keep) != 0 || !S_ISREG(keep.st_mode)) {
      keepFd = -1;
      keep = NewFileStatus(FolderOf(*target));
    }
  }
  const bool sameFile =
      previous.IsOpen() && keep.st_dev == status.st_dev && keep.st_ino == status.st_ino;

  TemporaryFile temporary(*target);
  if (!(temporary.IsOpen() && WriteAll(temporary.Fd(), bytes) &&
        KeepWhatTheFileIs(keepFd, temporary.Fd(), keep) && Calls().Sync(temporary.Fd()) == 0)) {
    return Outcome::Failed;
  }
  // Whatever stands at the path now must be what the caller read and merged into.
  if (expected && !StillNames(*systemPath, *target, *expected)) return Outcome::Moved;
  // Written in place, a crash during the copy leaves the whole new content, flushed, marked as
  // being copied, for the next open to finish.
  const auto copyIn = [&] {
    if (!temporary.MarkCopying(*target)) return Outcome::Failed;
    SyncFolder(FolderOf(*target));
    const Copy copy = CopyIntoPlace(*target, status, bytes);
    // A copy that failed part-way leaves the whole content for the next open to copy in.
    if (copy == Copy::Broken) temporary.Keep();
    return copy == Copy::Done ? Outcome::Written : Outcome::Failed;
  };
  // A rename would part the names of a hard-linked file. Only the user's own file is written
  // in place; another's keeps its bytes under its other names.
  if (sameFile && status.st_nlink > 1) return copyIn();
  if (!temporary.Close()) return Outcome::Failed;
  // Where no file was, none that came meanwhile is replaced.
  if (expected && !expected->exists) {
    if (!temporary.RenameNew(*target)) return errno == EEXIST ? Outcome::Moved : Outcome::Failed;
  } else if (expected && previous.IsOpen()) {
    // The check above leaves a moment before the rename in which another program may put its
    // file in place; a swap closes it.
    const TemporaryFile::Swap swap = temporary.SwapWith(*target, *expected, std::string(path));
    if (swap == TemporaryFile::Swap::Moved) return Outcome::Moved;
    const bool placed = swap == TemporaryFile::Swap::NotSupported
                            ? temporary.RenameTo(*target)
                            : swap == TemporaryFile::Swap::Done;
    if (!placed) {
      const bool refused = errno == EPERM || errno == EACCES;
      if (refused && sameFile && IsStickyFolder(FolderOf(*target))) return copyIn();
      return Outcome::Failed;
    }
  } else if (!temporary.RenameTo(*target)) {
    // In a folder with the sticky bit only its owner may replace a file: another user of a
    // shared catch log, whom the file lets write, writes it in place.
    const bool refused = errno == EPERM || errno == EACCES;
    if (refused && sameFile && IsStickyFolder(FolderOf(*target))) return copyIn();
    return Outcome::Failed;
  }
  // The new file has taken its place: syncing the folder only hastens what the system does
  // anyway, so its failure does not make the save a failure.
  SyncFolder(FolderOf(*target));
  return Outcome::Written;
}

[[noreturn]] void FailCreate(std::string_view path) {
  throw Failure(FormatText(Cp932("ファイル %s を作成できません"), {path}));
}

}  // namespace

void WriteWholeFile(std::string_view path, std::string_view bytes, int heldFd) {
  if (TryWriteWholeFile(path, bytes, heldFd, {}) != Outcome::Written) FailCreate(path);
}

bool ReplaceWholeFile(std::string_view path, std::string_view bytes, const FileStamp& expected,
                      int heldFd, int ownFd) {
  const Outcome outcome = TryWriteWholeFile(path, bytes, heldFd, {&expected, ownFd});
  if (outcome == Outcome::Failed) FailCreate(path);
  return outcome == Outcome::Written;
}

void RemoveLeftoverSaves(std::string_view dataPath, const LeftoverChecks& checks) {
  const std::optional<std::string> systemPath = cp932::ToSystemName(dataPath);
  if (!systemPath) return;
  const std::optional<std::string> target = ResolveLinks(*systemPath);
  if (!target || NameOf(*target).empty()) return;
  const std::string folder = FolderOf(*target);
  const std::string saving = TemporaryPrefix(NameOf(*target));
  const std::string copying = TemporaryPrefix(NameOf(*target), kCopyingMark);
  const UniqueFd dirFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dirFd.IsOpen()) return;
  DIR* dir = fdopendir(dup(dirFd.Get()));
  if (dir == nullptr) return;
  std::vector<std::string> leftovers;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    for (const std::string& prefix : {saving, copying}) {
      if (name.size() == prefix.size() + kRandomPart && name.starts_with(prefix) &&
          IsRandomPart(name.substr(prefix.size()))) {
        leftovers.emplace_back(name);
      }
    }
  }
  closedir(dir);
  struct stat data {};
  const bool dataExists = stat(target->c_str(), &data) == 0 && S_ISREG(data.st_mode);
  bool removed = false;
  for (const std::string& name : leftovers) {
    // Only the user's own single-linked regular files (root's saves give theirs the data
    // file's owner), and only those no running save holds.
    const UniqueFd file(
        openat(dirFd.Get(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat status, named;
    if (!file.IsOpen() || fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_nlink != 1 ||
        (status.st_uid != geteuid() &&
         !(geteuid() == 0 && dataExists && status.st_uid == data.st_uid)) ||
        flock(file.Get(), LOCK_EX | LOCK_NB) != 0 ||
        fstatat(dirFd.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_ino != status.st_ino || named.st_dev != status.st_dev) {
      continue;
    }
    const bool whole = name.starts_with(copying);
    const std::optional<std::string> bytes =
        ReadLeftover(file.Get(), status, whole ? std::string::npos : kLeftoverHead);
    if (!bytes) continue;
    if (whole) {
      // A whole save that a crash stopped while it was copied into a hard-linked file: it is
      // finished before anything reads the file, when the journal names these very bytes and
      // the file holds nothing that came after them.
      if (!dataExists || !checks.wasBeingSaved || !checks.wasBeingSaved(*bytes)) continue;
      const UniqueFd current(open(target->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
      struct stat now {};
      if (!current.IsOpen() || fstat(current.Get(), &now) != 0 || now.st_ino != data.st_ino ||
          now.st_dev != data.st_dev) {
        continue;
      }
      const std::optional<std::string> held = ReadLeftover(current.Get(), now, std::string::npos);
      if (!held) continue;
      const bool finish =
          *held != *bytes && (!checks.copyMayFinish || checks.copyMayFinish(*held, *bytes));
      if (finish && CopyIntoPlace(*target, data, *bytes) != Copy::Done) continue;
      // Otherwise the file is whole already, or holds what came later, which stays: the
      // leftover goes, its changes being in the journal that names it.
    } else if (!checks.mayBeSave || !checks.mayBeSave(*bytes)) {
      continue;
    }
    removed |= unlinkat(dirFd.Get(), name.c_str(), 0) == 0;
  }
  if (removed) fsync(dirFd.Get());
}

}  // namespace files
