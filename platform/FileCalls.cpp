/*
 * Routes file system calls through a FileCalls object whose methods each pass straight to the
 * matching POSIX call; Calls returns the object set by UseFileCalls, or a static one while none is
 * set, and the free WriteAt goes through Calls.
 */
#include "platform/FileCalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace files {
namespace {

// Null until UseFileCalls sets it; setting null again puts Calls back on the static object.
FileCalls* inUse = nullptr;

}  // namespace

int FileCalls::Open(const char* path, int flags, mode_t mode) {
  return open(path, flags, mode);
}

int FileCalls::MakeTemporary(char* pattern, int flags) {
  return mkostemp(pattern, flags);
}

ssize_t FileCalls::Write(int fd, const void* bytes, std::size_t count) {
  return write(fd, bytes, count);
}

ssize_t FileCalls::WriteAt(int fd, const void* bytes, std::size_t count, off_t offset) {
  return pwrite(fd, bytes, count, offset);
}

int FileCalls::Truncate(int fd, off_t length) {
  return ftruncate(fd, length);
}

int FileCalls::Rename(const char* from, const char* to) {
  return rename(from, to);
}

// Swaps the two names atomically through renameat2 with RENAME_EXCHANGE, called by number, with
// both paths resolved against the current directory.
int FileCalls::Exchange(const char* first, const char* second) {
  return static_cast<int>(
      syscall(SYS_renameat2, AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE));
}

int FileCalls::Unlink(const char* path) {
  return unlink(path);
}

int FileCalls::Sync(int fd) {
  return fsync(fd);
}

int FileCalls::SyncData(int fd) {
  return fdatasync(fd);
}

FileCalls& Calls() {
  static FileCalls system;
  return inUse != nullptr ? *inUse : system;
}

void UseFileCalls(FileCalls* calls) {
  inUse = calls;
}

ssize_t WriteAt(int fd, const void* bytes, std::size_t count, off_t offset) {
  return Calls().WriteAt(fd, bytes, count, offset);
}

}  // namespace files
