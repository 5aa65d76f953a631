/*
 * Keeps one file-wide set of metadata calls, starting as fchmod, fchown and fsetxattr. Swapping
 * gives back the previous set, so it can be put back afterwards.
 */
#include "platform/MetadataCalls.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace files {
namespace {

MetadataCalls calls{::fchmod, ::fchown, ::fsetxattr};

}  // namespace

const MetadataCalls& Metadata() {
  return calls;
}

MetadataCalls UseMetadataCalls(const MetadataCalls& replacement) {
  return std::exchange(calls, replacement);
}

bool NotKeptHere(int error) {
  return error == ENOSYS || error == EPERM || error == ENOTSUP || error == EOPNOTSUPP;
}

}  // namespace files
