#include "platform/HeldDataFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/HiddenName.h"
#include "platform/MessageText.h"

namespace files {
namespace {

using posix::UniqueFd;

constexpr int kLockAttempts = 20;

FileStamp StampOf(const struct stat& status) {
  return {.exists = true,
          .device = status.st_dev,
          .inode = status.st_ino,
          .size = status.st_size,
          .modified = status.st_mtim};
}

bool SameFile(const struct stat& status, const FileStamp& stamp) {
  return stamp.exists && status.st_dev == stamp.device && status.st_ino == stamp.inode;
}

std::optional<ByteBuffer> ReadFrom(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0) return std::nullopt;
  ByteBuffer bytes;
  bytes.Reserve(static_cast<std::size_t>(status.st_size) + 1);
  for (off_t offset = 0;;) {
    const std::size_t room = bytes.Size() <= static_cast<std::size_t>(status.st_size)
                                 ? static_cast<std::size_t>(status.st_size) + 1 - bytes.Size()
                                 : bytes.Size();
    const ssize_t count = pread(fd, bytes.Room(room), room, offset);
    if (count == 0) return bytes;
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    bytes.Commit(static_cast<std::size_t>(count));
    offset += count;
  }
}

[[noreturn]] void FailHeldElsewhere(std::string_view path) {
  throw Failure(FormatText(Cp932("データファイル %s は別のウィンドウで開かれています"), {path}));
}

[[noreturn]] void FailUnopenable(std::string_view path) {
  throw Failure(FormatText(Cp932("ファイル %s は開けません"), {path}));
}

}  // namespace

void HeldDataFile::Hold(std::string_view path) {
  Release();
  path_ = std::string(path);
  const std::optional<std::string> systemPath = cp932::ToSystemName(path);
  if (!systemPath) return;  // names no file, and nothing can be saved under it
  systemPath_ = *systemPath;
  struct stat status;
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
    return;
  }
  const std::string lockPath =
      cp932::ToSystemName(HiddenSiblingPath(path, ".lock")).value_or(systemPath_ + ".lock");
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    UniqueFd lock(open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!lock.IsOpen()) return;  // a folder that takes no new file takes no save either
    if (flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) FailHeldElsewhere(path);
    // The copy that held it before may have removed the name before this one locked it.
    struct stat locked, named;
    if (fstat(lock.Get(), &locked) == 0 && lstat(lockPath.c_str(), &named) == 0 &&
        locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
      lockName_ = std::move(lock);
      lockPath_ = lockPath;
      held_ = true;
      return;
    }
  }
}

ByteBuffer HeldDataFile::Read() {
  if (!file_.IsOpen()) return ByteBuffer();
  struct stat status;
  std::optional<ByteBuffer> bytes = ReadFrom(file_.Get());
  if (!bytes || fstat(file_.Get(), &status) != 0) FailUnopenable(path_);
  opened_ = StampOf(status);  // as read
  return *std::move(bytes);
}

void HeldDataFile::Release() {
  if (lockName_.IsOpen()) unlink(lockPath_.c_str());
  lockName_ = UniqueFd(-1);
  file_ = UniqueFd(-1);
  lockPath_.clear();
  opened_ = FileStamp();
  held_ = false;
}

bool HeldDataFile::Unchanged() const {
  struct stat status;
  if (stat(systemPath_.c_str(), &status) != 0) return !opened_.exists && errno == ENOENT;
  return SameFile(status, opened_) && status.st_size == opened_.size &&
         status.st_mtim.tv_sec == opened_.modified.tv_sec &&
         status.st_mtim.tv_nsec == opened_.modified.tv_nsec;
}

bool HeldDataFile::HoldsAsRead(std::string_view bytes) const {
  struct stat status;
  if (!file_.IsOpen() || fstat(file_.Get(), &status) != 0 || !SameFile(status, opened_) ||
      status.st_size != opened_.size || status.st_mtim.tv_sec != opened_.modified.tv_sec ||
      status.st_mtim.tv_nsec != opened_.modified.tv_nsec ||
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
  std::optional<ByteBuffer> bytes = ReadFrom(fd);
  if (!bytes) return current;
  current.kind = CurrentFile::Kind::Read;
  current.bytes = *std::move(bytes);
  return current;
}

}  // namespace files
