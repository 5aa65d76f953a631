#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "platform/MessageText.h"
#include "platform/PosixFile.h"

namespace files {
namespace {

// The system's own links to a running program (/proc/self/exe, /dev/fd/N) name no folder the
// program could keep anything in.
bool InTheProcessFileSystem(const std::filesystem::path& path) {
  struct statfs fileSystem {};
  return statfs(path.parent_path().c_str(), &fileSystem) != 0 ||
         fileSystem.f_type == PROC_SUPER_MAGIC;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The first argument the program was started with, made absolute against the folder it was
// started in. The system's own link (/proc/self/exe) resolves every link on the way, which
// would put a per-user folder's data back beside the shared program. The first argument is
// whatever the starter chose, so it is taken only when it names the running file; a bare name
// (found through PATH) names no folder and is not taken either.
std::optional<std::string> PathAsStarted() {
  std::ifstream commandLine("/proc/self/cmdline", std::ios::binary);
  std::string first;
  std::getline(commandLine, first, '\0');
  if (first.find('/') == std::string::npos) return std::nullopt;
  std::error_code error;
  std::filesystem::path path(first);
  if (path.is_relative()) path = std::filesystem::current_path(error) / path;
  if (error) return std::nullopt;
  path = path.lexically_normal();
  if (!SameFile(path.string(), "/proc/self/exe") || InTheProcessFileSystem(path))
    return std::nullopt;
  return path.string();
}

}  // namespace

std::string ExecutablePath() {
  // Fixed at the first call, at start, before anything changes the current directory.
  static const std::optional<std::string> asStarted = PathAsStarted();
  if (asStarted) return cp932::FromSystemName(*asStarted);
  const std::optional<std::string> systemPath = posix::ReadSymbolicLink("/proc/self/exe");
  if (!systemPath) throw Failure(FormatText("I/O error %d", {std::to_string(errno)}));
  return cp932::FromSystemName(*systemPath);
}

}  // namespace files
