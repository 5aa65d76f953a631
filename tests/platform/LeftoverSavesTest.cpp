#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr uid_t kNeighbour = 4321;

const std::string kSaved = "<?xml the whole save that was under way";

files::LeftoverChecks Checks() {
  return {.mayBeSave =
              [](std::string_view head) {
                return head.empty() || head.starts_with("<?xml") ||
                       head.find_first_not_of('\0') == std::string_view::npos;
              },
          .wasBeingSaved = [](std::string_view bytes) { return bytes == kSaved; }};
}

struct LeftoverCase {
  const char* name;
  std::string bytes;
  bool neighbours = false;  // owned by another user
  bool linked = false;      // with a second name
  bool removed = false;
};

// Names of the saves' form in a folder a neighbour can write: only the user's own single-named
// leftovers that hold a save are tidied, and a copy is finished only with the very bytes the
// journal names; the catch log is otherwise left as it is.
TEST(LeftoverSavesTest, OnlyTheUsersOwnLeftoversOfASaveAreTidiedOrCopiedIn) {
  const bool root = geteuid() == 0;
  const std::vector<LeftoverCase> cases = {
      {".log.xml.saving-a1B2c3", "<?xml cut short", false, false, true},
      {".log.xml.saving-a1B2c3", "", false, false, true},
      {".log.xml.saving-a1B2c3", std::string(100, '\0'), false, false, true},
      {".log.xml.saving-abc123", "the user's own notes", false, false, false},
      {".log.xml.saving-ab.c12", "<?xml not our name form", false, false, false},
      {".log.xml.saving-a1B2c3", "<?xml a second name", false, true, false},
      {".log.xml.saving-a1B2c3", "<?xml the neighbour's", true, false, false},
      {".log.xml.copying-Q1w2E3", kSaved, false, false, true},
      {".log.xml.copying-Q1w2E3", "<?xml another content", false, false, false},
      {".log.xml.copying-Q1w2E3", kSaved, false, true, false},
      {".log.xml.copying-Q1w2E3", kSaved, true, false, false},
  };
  for (const LeftoverCase& leftover : cases) {
    if (leftover.neighbours && !root) continue;
    SCOPED_TRACE(std::string(leftover.name) + " " + leftover.bytes.substr(0, 24));
    TempFolder folder;
    const std::string before(3000, 'o');
    folder.Write("log.xml", before);
    ASSERT_EQ(link(folder.Path("log.xml").c_str(), folder.Path("twin.xml").c_str()), 0);
    folder.Write(leftover.name, leftover.bytes);
    if (leftover.neighbours) {
      ASSERT_EQ(chown(folder.Path(leftover.name).c_str(), kNeighbour, kNeighbour), 0);
    }
    if (leftover.linked) {
      ASSERT_EQ(link(folder.Path(leftover.name).c_str(), folder.Path("kept").c_str()), 0);
    }

    files::RemoveLeftoverSaves(folder.Path("log.xml"), Checks());

    const bool copiedIn = leftover.removed && leftover.bytes == kSaved;
    EXPECT_EQ(folder.Read("log.xml"), copiedIn ? kSaved : before);
    EXPECT_EQ(folder.Read("twin.xml"), folder.Read("log.xml"));
    struct stat status {};
    EXPECT_EQ(lstat(folder.Path(leftover.name).c_str(), &status) != 0, leftover.removed);
    if (!leftover.removed) {
      EXPECT_EQ(folder.Read(leftover.name), leftover.bytes);
    }
  }
}

// A copy cut short is finished only over what it started from or left part-way; a file that
// took later content (a save through another name) keeps it, and the leftover goes.
TEST(LeftoverSavesTest, AnInterruptedCopyIsNeverFinishedOverLaterContent) {
  const std::string before(3000, 'o');
  const struct {
    const char* name;
    std::string current;
    bool finished;
  } cases[] = {
      {"as the copy started", before, true},
      {"cut short part-way", kSaved.substr(0, 10) + before.substr(10), true},
      {"finished already", kSaved, true},
      {"saved through the other name since", "<?xml a later save", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.Write("log.xml", c.current);
    ASSERT_EQ(link(folder.Path("log.xml").c_str(), folder.Path("twin.xml").c_str()), 0);
    folder.Write(".log.xml.copying-Q1w2E3", kSaved);
    files::LeftoverChecks checks = Checks();
    checks.copyMayFinish = [&](std::string_view current, std::string_view bytes) {
      EXPECT_EQ(bytes, kSaved);
      return current == before || current.starts_with(kSaved.substr(0, 10));
    };
    files::RemoveLeftoverSaves(folder.Path("log.xml"), checks);
    EXPECT_EQ(folder.Read("log.xml"), c.finished ? kSaved : c.current);
    EXPECT_EQ(folder.Read("twin.xml"), folder.Read("log.xml"));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"log.xml", "twin.xml"}));
  }
}

}  // namespace
