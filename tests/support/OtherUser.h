#pragma once

#include <grp.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

// The test process as another user for the while: its effective user and group and its
// supplementary groups become these, and are root's again when the holder goes. Only a test
// running as root can do it (check CanBecomeOthers first).
class AsUser {
 public:
  AsUser(uid_t user, gid_t group, const std::vector<gid_t>& groups = {}) {
    saved_.resize(static_cast<std::size_t>(getgroups(0, nullptr)));
    if (getgroups(static_cast<int>(saved_.size()), saved_.data()) < 0 ||
        setgroups(groups.size(), groups.data()) != 0 || setegid(group) != 0 || seteuid(user) != 0) {
      std::abort();
    }
  }
  AsUser(const AsUser&) = delete;
  AsUser& operator=(const AsUser&) = delete;
  ~AsUser() {
    if (seteuid(0) != 0 || setegid(0) != 0 || setgroups(saved_.size(), saved_.data()) != 0) {
      std::abort();
    }
  }

 private:
  std::vector<gid_t> saved_;
};

inline bool CanBecomeOthers() {
  return geteuid() == 0;
}
