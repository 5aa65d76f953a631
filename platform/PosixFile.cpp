/*
 * Implements small file helpers: writes and reads that retry after EINTR, path splitting, a
 * writability check, link reading and reading the mask. Writes go through Calls(); the reads and
 * stat calls use the system directly.
 */
#include "platform/PosixFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/FileCalls.h"

namespace files::posix {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = Calls().Write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "a/b" gives "a", "/b" gives "/", and "b" gives ".".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<std::string> ReadFirstBytes(int fd, std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    // pread reads from the file's start at offset `done` and leaves the descriptor's position
    // untouched.
    const ssize_t got =
        pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file ended before `count` bytes, which gives nullopt. A `count` of 0 returns
    // an empty string without reading.
    if (got <= 0) return std::nullopt;
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

bool IsWritableFolder(const std::string& folder) {
  struct stat status;
  return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         (status.st_mode & 0222) != 0 && access(folder.c_str(), W_OK) == 0;
}

std::optional<std::string> ReadSymbolicLink(const std::string& path) {
  // Links under /proc report no size, so the buffer grows until the target fits.
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    // A result that fills the buffer may be cut short, so only a shorter one is taken as whole;
    // otherwise the buffer doubles, 256 to 512 and on.
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// umask() can only be read by setting it, which would race other threads creating files.
mode_t ProcessUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // "Umask:\t0022" is parsed in base 8 after the six-character label; strtoul skips the tab,
    // giving 022.
    if (line.starts_with("Umask:")) {
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
  }
  // Used only when /proc gives no Umask line: the mask is set and put straight back.
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

}  // namespace files::posix
