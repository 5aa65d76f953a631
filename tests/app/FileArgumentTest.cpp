/*
 * Runs ReadFileArgument over a table of command lines and current folders. It compares the path it
 * yields, and the start of its problem text, which is given in UTF-8 and compared after conversion
 * to CP932.
 */
#include "app/FileArgument.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CodePage.h"
#include "platform/MessageText.h"

namespace {

TEST(FileArgument, NamesOneCatchLogAsAnAbsoluteCp932PathOrSaysWhyNot) {
  struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    // nullopt stands for an unknown current folder, which matters only for a relative name.
    std::optional<std::string> currentFolder;
    std::optional<std::string> path;  // nullopt: nothing opened
    const char* problemStart;         // UTF-8; "" when there is no problem
  };
  // Its expected path is whatever cp932::FromSystemName makes of it, so the case holds however
  // that conversion renders the emoji.
  const std::string fish = "/home/me/釣果 🎣.xml";  // the emoji has no CP932 form
  const Case cases[] = {
      {"none", {}, "/home/me", std::nullopt, ""},
      {"absolute", {"/data/2025.xml"}, "/home/me", "/data/2025.xml", ""},
      {"relative", {"logs/2025.xml"}, "/home/me", "/home/me/logs/2025.xml", ""},
      {"relative in the root", {"2025.xml"}, "/", "/2025.xml", ""},
      {"no CP932 form", {fish}, "/", cp932::FromSystemName(fish), ""},
      {"after the end of options", {"--", "-log.xml"}, "/home/me", "/home/me/-log.xml", ""},
      {"only the end of options", {"--"}, "/home/me", std::nullopt, ""},
      {"an option", {"--help"}, "/home/me", std::nullopt, "オプション --help は使えません。"},
      {"a lone dash", {"-"}, "/home/me", std::nullopt, "オプション - は使えません。"},
      {"an option after a name", {"a.xml", "-v"}, "/home/me", std::nullopt, "オプション -v"},
      {"two names", {"a.xml", "b.xml"}, "/home/me", std::nullopt, "一度に開けるデータファイルは"},
      {"an empty name", {""}, "/home/me", std::nullopt, "データファイルの名前が空です。"},
      {"relative, no current folder",
       {"a.xml"},
       std::nullopt,
       std::nullopt,
       "現在のフォルダーがわからないため, a.xml を開けません。"},
      {"absolute, no current folder", {"/a.xml"}, std::nullopt, "/a.xml", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileArgument read = ReadFileArgument(c.arguments, c.currentFolder);
    EXPECT_EQ(read.path, c.path);
    // starts_with an empty prefix always holds, so the next check is what keeps a problem from
    // appearing where none is expected; the printed text is the problem converted to UTF-8.
    EXPECT_TRUE(read.problem.starts_with(Cp932(c.problemStart))) << *cp932::ToUtf8(read.problem);
    EXPECT_EQ(read.problem.empty(), std::string_view(c.problemStart).empty());
  }
}

}  // namespace
