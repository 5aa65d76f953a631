/*
 * Checks WriteRescueFile, which stores bytes in a fresh file and returns its path, leaving the
 * data file alone. Beside a data file, the new name inserts .rescue- with an eight-digit group, a
 * six-digit group and an optional counter before the last extension. When the data file's folder
 * cannot take a new file, the rescue goes to a rescue folder under XDG_DATA_HOME, or under HOME's
 * .local/share when that variable is relative. The rescue copies the data file's permission bits
 * and keeps its name within 255 bytes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "platform/RescueFile.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(RescueFileTest, ANewFileBesideTheDataFileKeepsItsExtensionAndNeverReplacesOne) {
  struct Case {
    std::string dataName;
    std::string pattern;  // of the rescue file's name
  };
  // Only the last extension moves behind the stamp and keeps its case, so a.b.XML gives
  // a.b.rescue-…XML; a leading dot, as in .log, is part of the stem, not an extension.
  const std::vector<Case> cases = {
      {"log.xml", R"(log\.rescue-\d{8}-\d{6}(-\d+)?\.xml)"},
      {"a.b.XML", R"(a\.b\.rescue-\d{8}-\d{6}(-\d+)?\.XML)"},
      {"log", R"(log\.rescue-\d{8}-\d{6}(-\d+)?)"},
      {".log", R"(\.log\.rescue-\d{8}-\d{6}(-\d+)?)"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.Write(c.dataName, "old");
    const auto first = files::WriteRescueFile(folder.Path(c.dataName), "first");
    const auto second = files::WriteRescueFile(folder.Path(c.dataName), "second");
    ASSERT_TRUE(first && second) << c.dataName;
    // Two rescues of one data file, even within the same second, must get different names; the
    // optional -digits group in each pattern allows for that.
    EXPECT_NE(*first, *second);
    for (const auto& [path, bytes] : {std::pair(*first, "first"), std::pair(*second, "second")}) {
      EXPECT_EQ(fs::path(path).parent_path().string(), folder.Path());
      EXPECT_TRUE(std::regex_match(fs::path(path).filename().string(), std::regex(c.pattern)))
          << path;
      EXPECT_EQ(ReadFile(path), bytes);
    }
    EXPECT_EQ(folder.Read(c.dataName), "old");
  }
}

TEST(RescueFileTest, AFolderThatCannotBeWrittenSendsItToTheUsersDataFolder) {
  enum class Fault { ReadOnlyFolder, VanishedFolder };
  struct Case {
    Fault fault;
    std::string xdgDataHome;  // "@" stands for the test's folder
    std::string rescueFolder;
  };
  const std::vector<Case> cases = {
      {Fault::ReadOnlyFolder, "@/data", "@/data/tarnwick/rescue"},
      {Fault::VanishedFolder, "@/data", "@/data/tarnwick/rescue"},
      // A relative folder is not the user's: the home's default stands instead.
      {Fault::ReadOnlyFolder, "relative/data", "@/home/.local/share/tarnwick/rescue"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    // Turns a leading @ into the test folder's path, so both the environment value and the
    // expected folder are absolute for each run.
    const auto place = [&](std::string text) {
      if (text.starts_with('@')) text.replace(0, 1, folder.Path());
      return text;
    };
    fs::create_directories(folder.Path("logs"));
    folder.Write("logs/log.xml", "old");
    if (c.fault == Fault::ReadOnlyFolder) chmod(folder.Path("logs").c_str(), 0555);
    if (c.fault == Fault::VanishedFolder) fs::remove_all(folder.Path("logs"));
    const EnvironmentGuard data("XDG_DATA_HOME", place(c.xdgDataHome));
    const EnvironmentGuard home("HOME", folder.Path("home"));

    const auto rescued = files::WriteRescueFile(folder.Path("logs/log.xml"), "catch log");
    ASSERT_TRUE(rescued) << c.xdgDataHome;
    EXPECT_EQ(fs::path(*rescued).parent_path().string(), place(c.rescueFolder));
    EXPECT_EQ(ReadFile(*rescued), "catch log");
    if (c.fault == Fault::ReadOnlyFolder) {
      EXPECT_EQ(folder.Names("logs"), std::vector<std::string>{"log.xml"});
      // Write bits are given back so the temporary folder can be removed.
      chmod(folder.Path("logs").c_str(), 0755);
    }
  }
}

TEST(RescueFileTest, ItTakesTheDataFilesModeAndFitsTheFileNameLimit) {
  struct Case {
    std::string dataName;
    mode_t mode;
  };
  const std::vector<Case> cases = {
      {"private.xml", 0600},
      {"shared.xml", 0644},
      {std::string(251, 'l') + ".xml", 0640},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.Write(c.dataName, "old");
    chmod(folder.Path(c.dataName).c_str(), c.mode);
    const auto rescue = files::WriteRescueFile(folder.Path(c.dataName), "kept");
    ASSERT_TRUE(rescue) << c.dataName.size();
    const std::string name = fs::path(*rescue).filename().string();
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(name.ends_with(".xml")) << name;
    struct stat status;
    stat(rescue->c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, c.mode) << name;
    EXPECT_EQ(ReadFile(*rescue), "kept");
  }
}

}  // namespace
