#pragma once

#include <sys/types.h>

#include <cstddef>

// The system calls by which saves and the crash journal change what is on disk. By default
// they are the system's own; a test puts calls of its own in their place, to see every step a
// save takes and so every state a crash could leave the disk in.
namespace files {

class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual int Open(const char* path, int flags, mode_t mode);
  // mkostemp
  virtual int MakeTemporary(char* pattern, int flags);
  virtual ssize_t Write(int fd, const void* bytes, std::size_t count);
  virtual ssize_t WriteAt(int fd, const void* bytes, std::size_t count, off_t offset);
  virtual int Truncate(int fd, off_t length);
  virtual int Rename(const char* from, const char* to);
  // renameat2 with RENAME_EXCHANGE: the two names swap their files in one step
  virtual int Exchange(const char* first, const char* second);
  virtual int Unlink(const char* path);
  // fsync, of a file or of a folder
  virtual int Sync(int fd);
  // fdatasync
  virtual int SyncData(int fd);
};

// The calls in use.
FileCalls& Calls();
// Puts `calls` in the place of the system's until it is called again; nullptr for the
// system's own. For tests.
void UseFileCalls(FileCalls* calls);

// Calls().WriteAt, where a plain function is wanted.
ssize_t WriteAt(int fd, const void* bytes, std::size_t count, off_t offset);

}  // namespace files
