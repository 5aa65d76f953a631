#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace {

const char* const kCatchLog =
    "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"20\"/></FIELDS><PARAMS/></METADATA>"
    "<ROWDATA><ROW Name=\"ayu\"/></ROWDATA></DATAPACKET>";

// Whether `path` shows up within the time a start under the sanitizers takes.
bool ShowsUp(const std::string& path) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < limit) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The real program started as a file manager or a terminal starts it, with a catch log on its
// command line: the catch log opens as 開く opens one, which makes its journal, and the run's
// end leaves it as it was.
TEST(NamedCatchLog, TheProgramOpensTheCatchLogItsCommandLineNames) {
  struct Case {
    const char* name;
    std::string file;                // in the folder
    std::vector<std::string> named;  // the arguments, run in the folder
  };
  const Case cases[] = {
      {"absolute", "log.xml", {"@/log.xml"}},
      {"relative to the current folder", "log.xml", {"log.xml"}},
      {"without a CP932 form", "釣果🎣 1.xml", {"@/釣果🎣 1.xml"}},
      {"after the end of options", "-log.xml", {"--", "-log.xml"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.Write(c.file, kCatchLog);
    std::vector<std::string> command = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder.Path(),
                                        TARNWICK_EXECUTABLE};
    for (std::string argument : c.named) {
      if (argument.starts_with('@')) argument = folder.Path() + argument.substr(1);
      command.push_back(argument);
    }
    ChildProcess tarnwick(command);
    ASSERT_TRUE(tarnwick.Started());
    EXPECT_TRUE(ShowsUp(folder.Path("." + c.file + ".journal")));
    tarnwick.Signal(SIGTERM);
    const int status = tarnwick.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << tarnwick.ErrorOutput();
    EXPECT_EQ(folder.Read(c.file), kCatchLog);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{c.file});
  }
}

}  // namespace
