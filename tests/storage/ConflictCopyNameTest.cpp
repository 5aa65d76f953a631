/*
 * Checks how sync-conflict copies of a catch log are recognised. ConflictCopyOf compares the log's
 * file name with a candidate name and reports which SyncEngine form the candidate takes, or None.
 * ConflictCopiesBeside applies the same test to the entries in the log's folder and lists the
 * qualifying paths. The second test builds a folder of look-alikes, a link, a directory and a hard
 * link to the log itself.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "storage/ConflictCopyName.h"
#include "tests/support/TempFolder.h"

namespace {

// One pairing of a catch log's file name with a name found beside it, and the engine form the
// candidate should be recognised as.
struct NameCase {
  const char* log;
  const char* candidate;
  SyncEngine engine;
};

TEST(ConflictCopyNameTest, EachEnginesCopiesAreFoundAndNamesThatOnlyLookAlikeAreNot) {
  // Three forms are accepted, each only with the log's exact stem and extension, letter case kept.
  // The first is the stem, then .sync-conflict-, an eight-digit date, a six-digit time and an
  // optional seven-character upper-case tag. The second is the stem plus a parenthesised
  // conflicted copy with optional words, a dashed date and a six-digit time. The third is a
  // possessive conflicted copy with a dashed date and an optional inner number, with either
  // apostrophe. Extra text before the stem or after the extension, or a wrong digit count, gives
  // None.
  const NameCase cases[] = {
      {"log.xml", "log.sync-conflict-20261213-151550-XKJZOSK.xml", SyncEngine::Syncthing},
      {"log.xml", "log.sync-conflict-20261213-151550.xml", SyncEngine::Syncthing},
      {"釣果 2026.xml", "釣果 2026.sync-conflict-20261213-151550-A2B3C4D.xml",
       SyncEngine::Syncthing},
      {"log", "log.sync-conflict-20261213-151550-XKJZOSK", SyncEngine::Syncthing},
      {"log.xml", "log (conflicted copy 2026-12-13 151550).xml", SyncEngine::Nextcloud},
      {"log.xml", "log (conflicted copy taro yamada 2026-12-13 151550).xml", SyncEngine::Nextcloud},
      {"log", "log (conflicted copy 2026-12-13 151550)", SyncEngine::Nextcloud},
      {"log.xml", "log (Taro's conflicted copy 2026-12-13).xml", SyncEngine::Dropbox},
      {"log.xml", "log (Taro’s conflicted copy 2026-12-13).xml", SyncEngine::Dropbox},
      {"log.xml", "log (Taro's conflicted copy 2026-12-13 (1)).xml", SyncEngine::Dropbox},
      {"log.xml", "log (Taro's MacBook's conflicted copy 2026-12-13).xml", SyncEngine::Dropbox},
      // Alike, but another file's copy, another engine's form, or no copy at all.
      {"log.xml", "log.xml", SyncEngine::None},
      {"log.xml", "logs.sync-conflict-20261213-151550-XKJZOSK.xml", SyncEngine::None},
      {"log.xml", "LOG.sync-conflict-20261213-151550-XKJZOSK.xml", SyncEngine::None},
      {"log.xml", "log.sync-conflict-20261213-151550-XKJZOSK.xml.tmp", SyncEngine::None},
      {"log.xml", "log.xml.sync-conflict-20261213-151550-XKJZOSK", SyncEngine::None},
      {"log.xml", ".log.sync-conflict-20261213-151550-XKJZOSK.xml", SyncEngine::None},
      {"log.xml", "log.sync-conflict-2026121-151550-XKJZOSK.xml", SyncEngine::None},
      {"log.xml", "log.sync-conflict-20261213-15155-XKJZOSK.xml", SyncEngine::None},
      {"log.xml", "log.sync-conflict-20261213-151550-XKJZOS.xml", SyncEngine::None},
      {"log.xml", "log.sync-conflict-20261213-151550-xkjzosk.xml", SyncEngine::None},
      {"log.xml", "log.sync-conflict-20261213-151550-XKJZOSKK.xml", SyncEngine::None},
      {"log.xml", "log.sync-conflicts-20261213-151550-XKJZOSK.xml", SyncEngine::None},
      {"log.xml", "log.sync-conflict-20261213-151550-XKJZOSK.XML", SyncEngine::None},
      {"log.xml", "log (conflicted copy 2026-12-13).xml", SyncEngine::None},
      {"log.xml", "log (conflicted copy 2026-12-13 1515).xml", SyncEngine::None},
      {"log.xml", "log (conflicted copy (taro) 2026-12-13 151550).xml", SyncEngine::None},
      {"log.xml", "log (conflicted copy 2026-12-13 151550) 2.xml", SyncEngine::None},
      {"log.xml", "log (Taro's conflicted copy 2026-12-13) (1).xml", SyncEngine::None},
      {"log.xml", "log (Taro's conflicted copy 2026-12-13 ()).xml", SyncEngine::None},
      {"log.xml", "log (conflicted copy).xml", SyncEngine::None},
      {"log.xml", "log (copy).xml", SyncEngine::None},
      {"log.xml", "log (2).xml", SyncEngine::None},
      {"log.xml", "log copy.xml", SyncEngine::None},
      {"log.xml", "old log (Taro's conflicted copy 2026-12-13).xml", SyncEngine::None},
      {"log.xml", "log (Taro's conflicted copy 2026-12-13).xml.journal", SyncEngine::None},
  };
  // Both names go into the message so a failing pair can be told apart.
  for (const NameCase& c : cases)
    EXPECT_EQ(ConflictCopyOf(c.log, c.candidate), c.engine) << c.log << " / " << c.candidate;
}

// Of the entries built here, only two qualify. The seven-digit date fails the name test, the link
// and the directory are not plain files, and the hard link shares the log's own file.
TEST(ConflictCopyNameTest, OnlyPlainFilesBesideTheLogOtherThanItselfAreListedInNameOrder) {
  TempFolder folder;
  for (const char* name : {"log.xml", "log (conflicted copy 2026-12-13 151550).xml",
                           "log.sync-conflict-20261213-151550-XKJZOSK.xml", "other.xml",
                           "log.sync-conflict-2026121-151550-XKJZOSK.xml"}) {
    folder.Write(name, "x");
  }
  // The target is a plain file, so the refusal rests on the entry being a link, not on what it
  // points to.
  ASSERT_EQ(
      symlink("other.xml", folder.Path("log.sync-conflict-20261213-151551-XKJZOSK.xml").c_str()),
      0);
  // A directory under a well-formed copy name, which must be skipped.
  ASSERT_EQ(mkdir(folder.Path("log.sync-conflict-20261213-151552-XKJZOSK.xml").c_str(), 0755), 0);
  // The catch log itself under a copy's name, as a hard link.
  ASSERT_EQ(link(folder.Path("log.xml").c_str(),
                 folder.Path("log.sync-conflict-20261213-151553-XKJZOSK.xml").c_str()),
            0);
  // Name order is byte order: the space after the stem sorts before the dot, so the parenthesised
  // copy comes first.
  EXPECT_EQ(
      ConflictCopiesBeside(folder.Path("log.xml")),
      (std::vector<std::string>{folder.Path("log (conflicted copy 2026-12-13 151550).xml"),
                                folder.Path("log.sync-conflict-20261213-151550-XKJZOSK.xml")}));
  // A folder that does not exist gives an empty list rather than a failure.
  EXPECT_TRUE(ConflictCopiesBeside(folder.Path("missing/log.xml")).empty());
}

}  // namespace
