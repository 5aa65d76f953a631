#pragma once

#include <sys/types.h>

#include <cstddef>

namespace files {

// The calls that give a saved or rescued file its owner, mode and extended attributes; tests
// put failing ones in their place, as a file system without them fails.
struct MetadataCalls {
  int (*changeMode)(int fd, mode_t mode);
  int (*changeOwner)(int fd, uid_t owner, gid_t group);
  int (*setAttribute)(int fd, const char* name, const void* value, std::size_t size, int flags);
};

// The calls in use; the system's own unless a test put others in place.
const MetadataCalls& Metadata();
// Puts `calls` in place; gives the ones that were.
MetadataCalls UseMetadataCalls(const MetadataCalls& calls);

// Whether a failure of one of them only says the file system cannot keep that (a FAT or exFAT
// stick, a FUSE driver without it): the file's content does not depend on it.
bool NotKeptHere(int error);

}  // namespace files
