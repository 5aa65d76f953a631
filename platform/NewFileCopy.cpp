#include "platform/NewFileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/FileCalls.h"
#include "platform/NewFileAccess.h"
#include "platform/PosixFile.h"

namespace files {
namespace {

using posix::UniqueFd;

constexpr std::size_t kSlice = std::size_t{1} << 20;

// Not blocking keeps a named pipe from stalling the open; only a regular file is taken.
UniqueFd OpenRegularFile(std::string_view path, struct stat& status) {
  const std::optional<std::string> systemPath = cp932::ToSystemName(path);
  if (!systemPath) return UniqueFd(-1);
  UniqueFd file(open(systemPath->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.IsOpen() || fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return UniqueFd(-1);
  }
  return file;
}

// Reads up to `count` bytes, going on after an interrupted or partial read; the number read,
// short only at the end of the file, or -1.
ssize_t ReadUpTo(int fd, char* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = read(fd, bytes + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

bool WriteAllThroughCalls(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = Calls().Write(fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

bool SameStamp(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The original's bytes into the new file; SourceUnreadable when it cannot be read whole or
// changes meanwhile.
NewCopy CopyBytes(int from, const struct stat& before, int to) {
  std::vector<char> slice(kSlice);
  std::uint64_t total = 0;
  for (;;) {
    const ssize_t got = ReadUpTo(from, slice.data(), slice.size());
    if (got < 0) return NewCopy::SourceUnreadable;
    if (got == 0) break;
    if (!WriteAllThroughCalls(to, slice.data(), static_cast<std::size_t>(got))) {
      return NewCopy::CannotWrite;
    }
    total += static_cast<std::uint64_t>(got);
  }
  struct stat after {};
  if (fstat(from, &after) != 0 || !SameStamp(before, after) ||
      total != static_cast<std::uint64_t>(before.st_size)) {
    return NewCopy::SourceUnreadable;
  }
  return NewCopy::Copied;
}

bool SyncFolder(const std::string& folder) {
  const UniqueFd dir(Calls().Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  return dir.IsOpen() && Calls().Sync(dir.Get()) == 0;
}

}  // namespace

NewCopy CopyIntoNewFile(std::string_view source, std::string_view folder, std::string_view name) {
  struct stat before {};
  const UniqueFd from = OpenRegularFile(source, before);
  if (!from.IsOpen()) return NewCopy::SourceUnreadable;
  std::string joined(folder);
  if (!joined.empty() && !joined.ends_with('/')) joined += '/';
  joined += name;
  const std::optional<std::string> systemFolder = cp932::ToSystemName(folder);
  const std::optional<std::string> target = cp932::ToSystemName(joined);
  if (!systemFolder || !target || name.empty() || name.find('/') != std::string_view::npos) {
    return NewCopy::CannotWrite;
  }
  // access() grants root everything: a folder without any write bit is read-only for all.
  if (!posix::IsWritableFolder(*systemFolder)) return NewCopy::CannotWrite;
  const NewFileAccess access = NewFileAccessIn(*systemFolder);
  // O_EXCL refuses every name that stands, a dangling link too, and never follows one.
  UniqueFd to(Calls().Open(target->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                           access.mode));
  if (!to.IsOpen()) return errno == EEXIST ? NewCopy::NameTaken : NewCopy::CannotWrite;
  // The folder's group where it passes one on, and the mode the folder's files get.
  if (fchown(to.Get(), static_cast<uid_t>(-1), access.group) != 0) {
    // Not allowed: the file stays in the user's own group.
  }
  if (fchmod(to.Get(), access.mode) != 0) {
    // The mode the creation mask left stands.
  }
  NewCopy outcome = CopyBytes(from.Get(), before, to.Get());
  if (outcome == NewCopy::Copied && Calls().Sync(to.Get()) != 0) outcome = NewCopy::CannotWrite;
  if (!to.Close() && outcome == NewCopy::Copied) outcome = NewCopy::CannotWrite;
  if (outcome == NewCopy::Copied && !SyncFolder(*systemFolder)) outcome = NewCopy::CannotWrite;
  if (outcome != NewCopy::Copied) Calls().Unlink(target->c_str());
  return outcome;
}

bool SameContent(std::string_view first, std::string_view second) {
  struct stat a {
  }, b{};
  const UniqueFd one = OpenRegularFile(first, a);
  const UniqueFd other = OpenRegularFile(second, b);
  if (!one.IsOpen() || !other.IsOpen() || a.st_size != b.st_size) return false;
  if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return true;
  std::vector<char> left(kSlice), right(kSlice);
  for (;;) {
    const ssize_t l = ReadUpTo(one.Get(), left.data(), left.size());
    const ssize_t r = ReadUpTo(other.Get(), right.data(), right.size());
    if (l < 0 || r < 0 || l != r) return false;
    if (l == 0) return true;
    if (!std::equal(left.begin(), left.begin() + l, right.begin())) return false;
  }
}

}  // namespace files
