/*
 * Starts from the user's effective group and the mode the mask leaves. Those stand when the folder
 * cannot be stat'ed or is not a folder.
 */
#include "platform/NewFileAccess.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/PosixFile.h"

namespace files {

NewFileAccess NewFileAccessIn(const std::string& folder) {
  NewFileAccess access{.group = getegid(),
                       .mode = static_cast<mode_t>(0666 & ~posix::ProcessUmask())};
  struct stat status;
  if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return access;
  if (status.st_mode & S_ISGID) access.group = status.st_gid;
  // With setgid folder 02775 and mask 022, 0644 becomes 0664.
  if ((status.st_mode & S_IWGRP) && access.group == status.st_gid) {
    access.mode |= S_IRGRP | S_IWGRP;
  }
  return access;
}

}  // namespace files
