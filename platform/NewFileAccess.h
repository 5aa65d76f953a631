#pragma once

#include <sys/types.h>

#include <string>

namespace files {

// The owner group and permission bits a new data file (or its lock) in a folder gets: the
// folder's group where the folder passes it on (set-group-ID), else the user's; the mode the
// file-mode creation mask leaves, plus group read and write where the folder lets that same
// group write in it, so that a folder shared by a group shares its catch logs as well.
struct NewFileAccess {
  gid_t group = 0;
  mode_t mode = 0;
};

NewFileAccess NewFileAccessIn(const std::string& folder);

}  // namespace files
