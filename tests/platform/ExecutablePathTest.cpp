#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Set for the copy of this program that reports its executable's path into the named file.
constexpr const char* kReportTo = "TARNWICK_TEST_EXECUTABLE_REPORT";

TEST(ExecutablePathTest, ReportsInAChild) {
  const char* reportTo = std::getenv(kReportTo);
  if (reportTo == nullptr) GTEST_SKIP() << "a started copy runs this";
  std::ofstream(reportTo) << files::ExecutablePath();
}

// Starts `program` with `first` as its first argument, in `folder`, and gives the path the
// copy reports.
std::string PathReportedBy(const std::string& program, std::string first, const std::string& folder,
                           const TempFolder& temp) {
  const std::string report = temp.Path("report");
  fs::remove(report);
  std::string filter = "--gtest_filter=ExecutablePathTest.ReportsInAChild";
  std::string marker = std::string(kReportTo) + "=" + report;
  std::vector<char*> environment{marker.data()};
  for (char** variable = environ; *variable != nullptr; ++variable)
    environment.push_back(*variable);
  environment.push_back(nullptr);
  char* argv[] = {first.data(), filter.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  const int started =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environment.data());
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return "(not started)";
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "(failed)";
  return temp.Read("report");
}

// The program started through a link in a folder of its own is in that folder, however the
// start named it; a first argument that does not name the running file, or names no folder,
// gives the program file's own path.
TEST(ExecutablePathTest, IsThePathTheProgramWasStartedBy) {
  TempFolder temp;
  const std::string own = fs::canonical("/proc/self/exe").string();
  const std::string folder = temp.Path("per-user");
  const std::string link = folder + "/Tarnwick";
  fs::create_directories(folder + "/sub");
  fs::create_symlink(own, link);
  // Left open into the copies, so that /dev/fd names the program there as well.
  const int descriptor = open(own.c_str(), O_RDONLY);
  ASSERT_GE(descriptor, 0);
  const std::string descriptorPath = "/dev/fd/" + std::to_string(descriptor);
  struct Case {
    const char* how;
    std::string first;
    std::string startedIn;
    std::string expected;
  };
  const Case cases[] = {
      {"through the link by its full path", link, "/", link},
      {"through the link from its folder", "./Tarnwick", folder, link},
      {"through the link by a winding path", "sub/..//./Tarnwick", folder, link},
      {"through the link from below its folder", "../Tarnwick", folder + "/sub", link},
      {"with a first argument naming another file", "/bin/sh", folder, own},
      {"with a first argument naming nothing", "/no/such/Tarnwick", folder, own},
      {"by a bare name", "Tarnwick", folder, own},
      {"through the system's link to itself", "/proc/self/exe", folder, own},
      {"through the system's link to a descriptor", descriptorPath, folder, own},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathReportedBy(link, c.first, c.startedIn, temp), c.expected) << c.how;
  }
  close(descriptor);
}

}  // namespace
