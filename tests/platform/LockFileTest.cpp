#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "platform/HeldDataFile.h"
#include "platform/MessageText.h"
#include "tests/support/FailureText.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr uid_t kNeighbour = 4321;
constexpr gid_t kNeighbourGroup = 4321;

std::string HeldElsewhere(const std::string& path) {
  return Cp932("データファイル ") + path + Cp932(" は別のウィンドウで開かれています");
}

struct LockCase {
  const char* what;
  std::function<void(const TempFolder&)> plant;  // puts something at .new.xml.lock
  bool held;
  std::vector<std::string> namesAfter;  // once the run has released the catch log
};

// What stands at a new catch log's lock name when it is opened: only a lock an ended run of
// the user's left is taken away; nothing else is used as the lock and then deleted.
TEST(LockFileTest, OnlyWhatThisRunMadeOrAnEndedRunLeftIsRemoved) {
  const std::vector<LockCase> cases = {
      {"nothing", [](const TempFolder&) {}, true, {}},
      {"an ended run's lock", [](const TempFolder& f) { f.Write(".new.xml.lock", ""); }, true, {}},
      {"the user's file with text",
       [](const TempFolder& f) { f.Write(".new.xml.lock", "my notes"); },
       true,
       {".new.xml.lock"}},
      {"a named pipe",
       [](const TempFolder& f) { mkfifo(f.Path(".new.xml.lock").c_str(), 0600); },
       false,
       {".new.xml.lock"}},
      {"a hard link to another file",
       [](const TempFolder& f) {
         f.Write("other.xml", "");
         link(f.Path("other.xml").c_str(), f.Path(".new.xml.lock").c_str());
       },
       false,
       {".new.xml.lock", "other.xml"}},
      {"a symbolic link",
       [](const TempFolder& f) {
         f.Write("other.xml", "");
         symlink("other.xml", f.Path(".new.xml.lock").c_str());
       },
       false,
       {".new.xml.lock", "other.xml"}},
  };
  for (const LockCase& lockCase : cases) {
    SCOPED_TRACE(lockCase.what);
    TempFolder folder;
    lockCase.plant(folder);
    // A pipe is never read: it would wait for a writer.
    const bool plain = std::filesystem::is_regular_file(
        std::filesystem::symlink_status(folder.Path(".new.xml.lock")));
    const std::string text = plain ? folder.Read(".new.xml.lock") : "";
    {
      files::HeldDataFile held;
      held.Hold(folder.Path("new.xml"));
      EXPECT_EQ(held.IsHeld(), lockCase.held);
    }
    EXPECT_EQ(folder.Names(), lockCase.namesAfter);
    if (plain && !lockCase.namesAfter.empty()) {
      EXPECT_EQ(folder.Read(".new.xml.lock"), text);
    }
  }
}

// A crash between the first save of a new catch log and the removal of its lock left the
// lock: the next open of the catch log takes it away, and only when it is provably that.
TEST(LockFileTest, AnEndedRunsLockBesideASavedCatchLogGoesAtTheNextOpen) {
  struct Case {
    const char* what;
    std::string text;
    bool heldByAnotherCopy;
    bool removed;
  };
  const Case cases[] = {{"an ended run's", "", false, true},
                        {"the user's notes", "my notes", false, false},
                        {"another copy's", "", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    folder.Write("log.xml", "log");
    folder.Write(".log.xml.lock", c.text);
    const int other = open(folder.Path(".log.xml.lock").c_str(), O_RDONLY);
    if (c.heldByAnotherCopy) flock(other, LOCK_EX);
    files::HeldDataFile held;
    held.Hold(folder.Path("log.xml"));
    EXPECT_TRUE(held.IsHeld());
    EXPECT_EQ(std::filesystem::exists(folder.Path(".log.xml.lock")), !c.removed);
    close(other);
  }
}

// A lock no copy holds that is another user's: it may serve, but it is not ours to remove.
TEST(LockFileTest, AnotherUsersUnheldLockServesAndStays) {
  if (!CanBecomeOthers()) GTEST_SKIP() << "needs root to make a file of another user";
  TempFolder folder;
  folder.Write(".new.xml.lock", "");
  ASSERT_EQ(chown(folder.Path(".new.xml.lock").c_str(), kNeighbour, kNeighbourGroup), 0);
  ASSERT_EQ(chmod(folder.Path(".new.xml.lock").c_str(), 0644), 0);
  {
    files::HeldDataFile held;
    held.Hold(folder.Path("new.xml"));
    EXPECT_TRUE(held.IsHeld());
    files::HeldDataFile second;
    EXPECT_EQ(FailureText([&] { second.Hold(folder.Path("new.xml")); }),
              HeldElsewhere(folder.Path("new.xml")));
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{".new.xml.lock"});
}

// Two users sharing a set-group-ID folder: the second is refused while the first has the new
// catch log open, whether the lock lets the group open it or not, and the first one's lock
// is open to the group.
TEST(LockFileTest, ASecondUserOfASharedFolderIsRefusedWhileTheFirstHoldsANewCatchLog) {
  if (!CanBecomeOthers()) GTEST_SKIP() << "needs root to act as two users";
  constexpr uid_t kFirst = 4401, kSecond = 4402;
  constexpr gid_t kClub = 4500;
  for (const bool lockClosedToGroup : {false, true}) {
    SCOPED_TRACE(lockClosedToGroup);
    TempFolder folder;
    ASSERT_EQ(chown(folder.Path().c_str(), 0, kClub), 0);
    ASSERT_EQ(chmod(folder.Path().c_str(), 02775), 0);
    const std::string path = folder.Path("new.xml");
    files::HeldDataFile first;
    {
      AsUser user(kFirst, kFirst, {kFirst, kClub});
      first.Hold(path);
    }
    ASSERT_TRUE(first.IsHeld());
    struct stat lock {};
    ASSERT_EQ(stat(folder.Path(".new.xml.lock").c_str(), &lock), 0);
    EXPECT_EQ(lock.st_gid, kClub);
    EXPECT_EQ(lock.st_mode & 0060, 0060u);
    if (lockClosedToGroup) chmod(folder.Path(".new.xml.lock").c_str(), 0600);
    {
      AsUser user(kSecond, kSecond, {kSecond, kClub});
      files::HeldDataFile second;
      EXPECT_EQ(FailureText([&] { second.Hold(path); }), HeldElsewhere(path));
    }
    first.Release();
    EXPECT_EQ(folder.Names(), std::vector<std::string>{});
  }
}

}  // namespace
