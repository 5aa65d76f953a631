#include "platform/HeldDataFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/HiddenName.h"
#include "platform/MessageText.h"
#include "platform/NewFileAccess.h"

namespace files {
namespace {

using posix::FolderOf;
using posix::UniqueFd;

constexpr int kLockAttempts = 20;
constexpr std::size_t kPartBytes = 256 << 10;

bool SameFile(const struct stat& status, const FileStamp& stamp) {
  return stamp.exists && status.st_dev == stamp.device && status.st_ino == stamp.inode;
}

// Reads a whole file, handing each part to `eachPart` (when set) as soon as it is read.
std::optional<ByteBuffer> ReadFrom(int fd, const PartReader& eachPart = {}) {
  struct stat status;
  if (fstat(fd, &status) != 0) return std::nullopt;
  ByteBuffer bytes;
  bytes.Reserve(static_cast<std::size_t>(status.st_size) + 1);
  for (off_t offset = 0;;) {
    std::size_t room = bytes.Size() <= static_cast<std::size_t>(status.st_size)
                           ? static_cast<std::size_t>(status.st_size) + 1 - bytes.Size()
                           : bytes.Size();
    // Parts small enough to be still in the cache when they are handed on.
    if (eachPart) room = std::min(room, kPartBytes);
    char* const part = bytes.Room(room);
    const ssize_t count = pread(fd, part, room, offset);
    if (count == 0) return bytes;
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    bytes.Commit(static_cast<std::size_t>(count));
    offset += count;
    if (eachPart) eachPart(std::string_view(part, static_cast<std::size_t>(count)));
  }
}

[[noreturn]] void FailHeldElsewhere(std::string_view path) {
  throw Failure(FormatText(Cp932("データファイル %s は別のウィンドウで開かれています"), {path}));
}

[[noreturn]] void FailUnopenable(std::string_view path) {
  throw Failure(FormatText(Cp932("ファイル %s は開けません"), {path}));
}

bool SameEntry(const struct stat& status, const FileStamp& stamp) {
  return stamp.exists && status.st_dev == stamp.device && status.st_ino == stamp.inode &&
         (status.st_mode & S_IFMT) == (stamp.mode & S_IFMT);
}

// What stands at a lock's name that this run did not make.
enum class LockName { Gone, HeldElsewhere, LeftByAnEndedRun, Usable, NoLock };

// A lock is told by what it is, never by its name alone: the user's own empty single-linked
// file that no copy holds is an ended run's; another plain file no copy holds may serve as a
// lock but is never removed; a link, a pipe or a hard-linked file is no lock at all. `fd`
// gets the opened, locked file when it is LeftByAnEndedRun or Usable.
LockName ExamineLockName(const std::string& lockPath, UniqueFd& fd) {
  fd = UniqueFd(open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.IsOpen()) {
    if (errno == ENOENT) return LockName::Gone;
    // A lock another user made for a catch log both share, which this user may not open.
    return errno == EACCES || errno == EPERM ? LockName::HeldElsewhere : LockName::NoLock;
  }
  struct stat status, named;
  if (fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) {
    return LockName::NoLock;
  }
  if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
    return errno == EWOULDBLOCK ? LockName::HeldElsewhere : LockName::NoLock;
  }
  if (lstat(lockPath.c_str(), &named) != 0 || named.st_dev != status.st_dev ||
      named.st_ino != status.st_ino) {
    return LockName::Gone;  // removed or replaced meanwhile: look again
  }
  return status.st_uid == geteuid() && status.st_size == 0 ? LockName::LeftByAnEndedRun
                                                           : LockName::Usable;
}

}  // namespace

FileStamp StampOf(const struct stat& status) {
  return {.exists = true,
          .device = status.st_dev,
          .inode = status.st_ino,
          .size = status.st_size,
          .modified = status.st_mtim,
          .mode = status.st_mode};
}

bool SameStamp(const struct stat& status, const FileStamp& stamp) {
  return stamp.exists && status.st_dev == stamp.device && status.st_ino == stamp.inode &&
         status.st_size == stamp.size && status.st_mtim.tv_sec == stamp.modified.tv_sec &&
         status.st_mtim.tv_nsec == stamp.modified.tv_nsec;
}

void HeldDataFile::Hold(std::string_view path) {
  Release();
  path_ = std::string(path);
  const std::optional<std::string> systemPath = cp932::ToSystemName(path);
  if (!systemPath) return;  // names no file, and nothing can be saved under it
  systemPath_ = *systemPath;
  const std::string lockPath =
      cp932::ToSystemName(HiddenSiblingPath(path, ".lock")).value_or(systemPath_ + ".lock");
  struct stat status;
  if (lstat(systemPath_.c_str(), &status) == 0) {
    named_ = StampOf(status);
    if (S_ISLNK(status.st_mode)) linkText_ = posix::ReadSymbolicLink(systemPath_);
  }
  if (stat(systemPath_.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    // Not blocking keeps a named pipe swapped in meanwhile from stalling the open.
    UniqueFd file(open(systemPath_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.IsOpen() || fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
      FailUnopenable(path);
    }
    if (flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) FailHeldElsewhere(path);
      FailUnopenable(path);
    }
    file_ = std::move(file);
    opened_ = StampOf(status);
    held_ = true;
    // A run that ended between the first save of this catch log and the removal of its lock
    // left the lock behind.
    UniqueFd lock(-1);
    if (ExamineLockName(lockPath, lock) == LockName::LeftByAnEndedRun) unlink(lockPath.c_str());
    return;
  }
  const NewFileAccess access = NewFileAccessIn(FolderOf(lockPath));
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    UniqueFd lock(
        open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, access.mode));
    if (lock.IsOpen()) {
      // Open to the group where the catch log will be, so that a second user sharing it can
      // open the lock and be refused (the mask would take the group's bits away).
      if (fchmod(lock.Get(), access.mode) != 0) {
        // Best effort: a file system without modes keeps the lock as it made it.
      }
      // A copy that found it before it was locked may have taken it for an ended run's.
      struct stat locked, named;
      if (flock(lock.Get(), LOCK_EX | LOCK_NB) != 0 || fstat(lock.Get(), &locked) != 0 ||
          lstat(lockPath.c_str(), &named) != 0 || locked.st_dev != named.st_dev ||
          locked.st_ino != named.st_ino) {
        continue;
      }
      lockName_ = std::move(lock);
      lockPath_ = lockPath;
      held_ = true;
      return;
    }
    if (errno != EEXIST) return;  // a folder that takes no new file takes no save either
    switch (ExamineLockName(lockPath, lock)) {
      case LockName::Gone:
        continue;
      case LockName::HeldElsewhere:
        FailHeldElsewhere(path);
      case LockName::LeftByAnEndedRun:
        // Removed while it is locked, so no copy starting now takes it for a live one.
        unlink(lockPath.c_str());
        continue;
      case LockName::Usable:
        // Serves as the lock for the run, and stays when it ends: it is not this run's.
        lockName_ = std::move(lock);
        held_ = true;
        return;
      case LockName::NoLock:
        return;
    }
  }
}

ByteBuffer HeldDataFile::Read(const PartReader& eachPart) {
  if (!file_.IsOpen()) return ByteBuffer();
  struct stat status;
  std::optional<ByteBuffer> bytes = ReadFrom(file_.Get(), eachPart);
  if (!bytes || fstat(file_.Get(), &status) != 0) FailUnopenable(path_);
  opened_ = StampOf(status);  // as read
  return *std::move(bytes);
}

void HeldDataFile::Release() {
  if (lockName_.IsOpen() && !lockPath_.empty()) RemoveOwnLock();
  lockName_ = UniqueFd(-1);
  file_ = UniqueFd(-1);
  lockPath_.clear();
  opened_ = FileStamp();
  named_ = FileStamp();
  linkText_.reset();
  held_ = false;
}

void HeldDataFile::RemoveOwnLock() const {
  // Only the very file this run made, still empty: a name put in its place stays.
  struct stat locked, named;
  if (fstat(lockName_.Get(), &locked) == 0 && lstat(lockPath_.c_str(), &named) == 0 &&
      locked.st_dev == named.st_dev && locked.st_ino == named.st_ino && named.st_size == 0) {
    unlink(lockPath_.c_str());
  }
}

bool HeldDataFile::LinkPutInPlace() const {
  struct stat status;
  if (systemPath_.empty() || lstat(systemPath_.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
    return false;
  }
  // A new link may come with the inode number of the one removed before it: its time and what
  // it names tell it apart.
  return !SameEntry(status, named_) || status.st_mtim.tv_sec != named_.modified.tv_sec ||
         status.st_mtim.tv_nsec != named_.modified.tv_nsec ||
         posix::ReadSymbolicLink(systemPath_) != linkText_;
}

bool HeldDataFile::SameNonFileAsHeld() const {
  struct stat status;
  return !systemPath_.empty() && lstat(systemPath_.c_str(), &status) == 0 &&
         !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode) && SameEntry(status, named_);
}

bool HeldDataFile::Unchanged() const {
  struct stat status;
  if (stat(systemPath_.c_str(), &status) != 0) return !opened_.exists && errno == ENOENT;
  return SameStamp(status, opened_);
}

bool HeldDataFile::HoldsAsRead(std::string_view bytes) const {
  struct stat status;
  if (!file_.IsOpen() || fstat(file_.Get(), &status) != 0 || !SameStamp(status, opened_) ||
      static_cast<std::size_t>(status.st_size) != bytes.size()) {
    return false;
  }
  const std::optional<ByteBuffer> held = ReadFrom(file_.Get());
  return held && held->View() == bytes;
}

CurrentFile HeldDataFile::ReadCurrent() const {
  CurrentFile current;
  struct stat status;
  if (stat(systemPath_.c_str(), &status) != 0) {
    current.kind = errno == ENOENT ? CurrentFile::Kind::Missing : CurrentFile::Kind::Unreadable;
    return current;
  }
  current.kind = CurrentFile::Kind::Unreadable;
  if (!S_ISREG(status.st_mode)) return current;
  int fd = file_.Get();
  if (!SameFile(status, opened_)) {
    current.other = UniqueFd(open(systemPath_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!current.other.IsOpen() || fstat(current.other.Get(), &status) != 0 ||
        !S_ISREG(status.st_mode) || flock(current.other.Get(), LOCK_EX | LOCK_NB) != 0) {
      return current;
    }
    fd = current.other.Get();
  }
  if (fstat(fd, &status) != 0) return current;
  current.stamp = StampOf(status);
  std::optional<ByteBuffer> bytes = ReadFrom(fd);
  if (!bytes) return current;
  current.kind = CurrentFile::Kind::Read;
  current.bytes = *std::move(bytes);
  return current;
}

}  // namespace files
