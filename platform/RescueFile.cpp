#include "platform/RescueFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/CodePage.h"
#include "platform/HiddenName.h"
#include "platform/PosixFile.h"

namespace files {
namespace {

constexpr int kMaxNamesTried = 1000;

// The user's own data folder, as the desktop's base directory rules give it; a relative
// $XDG_DATA_HOME is ignored, as those rules ask.
std::optional<std::string> UserDataFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
    return std::string(data);
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* user = getpwuid(getuid());
    if (user == nullptr || user->pw_dir == nullptr) return std::nullopt;
    home = user->pw_dir;
  }
  return std::string(home) + "/.local/share";
}

// Makes the folder and those above it that are missing; true when it is there.
bool MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

std::string Stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// The name of the rescue file: the data file's stem, the stamp (and a number), then its
// extension; a stem too long for the file-name limit is cut to fit.
std::string RescueName(const std::string& name, const std::string& stamp, int attempt) {
  const std::size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot != 0 && name.size() - dot <= 32;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : "";
  const std::string tail =
      ".rescue-" + stamp + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + extension;
  return FittingName(stem, "", tail);
}

// Writes the bytes to a new file in `folder` named after `name`, with `mode`; an existing name
// is passed by. A file that could not be written whole is removed again. The UTF-8 path, or
// nullopt.
std::optional<std::string> WriteNewFile(const std::string& folder, const std::string& name,
                                        mode_t mode, std::string_view bytes) {
  const std::string stamp = Stamp();
  for (int attempt = 1; attempt <= kMaxNamesTried; ++attempt) {
    const std::string path = folder + "/" + RescueName(name, stamp, attempt);
    // Made private first: the data file's mode is given once the file is the user's.
    posix::UniqueFd file(
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.IsOpen()) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    if (fchmod(file.Get(), mode) == 0 && posix::WriteAll(file.Get(), bytes) &&
        fsync(file.Get()) == 0 && file.Close()) {
      const posix::UniqueFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (dir.IsOpen()) fsync(dir.Get());
      return path;
    }
    unlink(path.c_str());
    return std::nullopt;
  }
  return std::nullopt;
}

// The data file's permission bits; for one not on disk, what a new file gets.
mode_t DataFileMode(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return status.st_mode & 0777;
  return 0666 & ~posix::ProcessUmask();
}

}  // namespace

std::optional<std::string> WriteRescueFile(std::string_view dataPath, std::string_view bytes) {
  const std::optional<std::string> path = cp932::ToSystemName(dataPath);
  if (!path) return std::nullopt;
  const std::size_t slash = path->rfind('/');
  const std::string name = path->substr(slash + 1);
  const std::string folder = slash == std::string::npos ? "." : path->substr(0, slash);
  if (name.empty()) return std::nullopt;

  const mode_t mode = DataFileMode(*path);
  std::optional<std::string> written;
  if (posix::IsWritableFolder(folder.empty() ? "/" : folder)) {
    written = WriteNewFile(folder, name, mode, bytes);
  }
  if (!written) {
    if (const std::optional<std::string> data = UserDataFolder()) {
      const std::string rescue = *data + "/tarnwick/rescue";
      if (MakeFolders(rescue)) written = WriteNewFile(rescue, name, mode, bytes);
    }
  }
  return written ? std::optional(cp932::FromSystemName(*written)) : std::nullopt;
}

}  // namespace files
