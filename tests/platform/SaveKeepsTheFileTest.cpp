/*
 * Checks that a save keeps the data file what it was: owner, group, mode, extended attributes and
 * ACL carry over to the replacement, and every hard-linked name sees the new content. FittingName
 * builds hidden names within kLongestFileName, shortening long names at character boundaries and
 * the same way each time, and saves must work for names up to that limit. RemoveLeftoverSaves
 * clears crash leftovers only when they match this data file's name form, are unlocked and pass
 * ChecksFor's content tests, and it finishes an interrupted copy. HeldDataFile lets one holder at
 * a time hold a path.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "platform/HeldDataFile.h"
#include "platform/HiddenName.h"
#include "platform/MessageText.h"
#include "tests/support/FailureText.h"
#include "tests/support/TempFolder.h"

namespace {

// A save's start passes for one; the interrupted save is `saved`.
files::LeftoverChecks ChecksFor(const std::string& saved = {}) {
  // With the default empty saved, only an empty leftover passes wasBeingSaved.
  return {.mayBeSave = [](std::string_view head) { return head.starts_with("<?xml"); },
          .wasBeingSaved = [saved](std::string_view bytes) { return bytes == saved; }};
}

// A POSIX access ACL as the kernel stores it: the owner rw, user 1234 r, the group r, mask r,
// others nothing.
std::string AccessAcl() {
  std::string acl;
  // Appends value as `bytes` little-endian bytes, lowest byte first.
  const auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      acl += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);
  const std::uint32_t entries[][3] = {{0x01, 6, 0xFFFFFFFF},
                                      {0x02, 4, 1234},
                                      {0x04, 4, 0xFFFFFFFF},
                                      {0x10, 4, 0xFFFFFFFF},
                                      {0x20, 0, 0xFFFFFFFF}};
  for (const auto& entry : entries) {
    put(entry[0], 2);
    put(entry[1], 2);
    put(entry[2], 4);
  }
  return acl;
}

std::string Attribute(const std::string& path, const char* name) {
  std::string value(256, '\0');
  // A missing attribute, or a value longer than 256 bytes, makes getxattr fail, and that reads as
  // (none).
  const ssize_t size = getxattr(path.c_str(), name, value.data(), value.size());
  return size < 0 ? "(none)" : value.substr(0, static_cast<std::size_t>(size));
}

TEST(SaveKeepsTheFileTest, OwnerGroupModeAttributesAndAclCarryOver) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  TempFolder folder;
  folder.Write("log.xml", "previous");
  const std::string path = folder.Path("log.xml");
  ASSERT_EQ(chown(path.c_str(), 4321, 5432), 0);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(setxattr(path.c_str(), "user.origin", "river", 5, 0), 0);
  const std::string acl = AccessAcl();
  ASSERT_EQ(setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
  struct stat before;
  stat(path.c_str(), &before);

  files::WriteWholeFile(path, "new");

  struct stat after;
  stat(path.c_str(), &after);
  EXPECT_EQ(folder.Read("log.xml"), "new");
  EXPECT_NE(after.st_ino, before.st_ino);  // replaced in one step, not rewritten
  EXPECT_EQ(after.st_uid, 4321u);
  EXPECT_EQ(after.st_gid, 5432u);
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  EXPECT_EQ(Attribute(path, "user.origin"), "river");
  EXPECT_EQ(Attribute(path, "system.posix_acl_access"), acl);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"log.xml"});
}

TEST(SaveKeepsTheFileTest, EveryNameOfAHardLinkedFileSeesTheNewContent) {
  TempFolder folder;
  folder.Write("log.xml", std::string(5000, 'p'));
  ASSERT_EQ(link(folder.Path("log.xml").c_str(), folder.Path("other-name.xml").c_str()), 0);
  // One content is shorter and one longer than the 5000-byte original, so the linked file must
  // both shrink and grow in place.
  for (const std::string& content : {std::string("short"), std::string(9000, 'n')}) {
    files::WriteWholeFile(folder.Path("log.xml"), content);
    EXPECT_EQ(folder.Read("log.xml"), content);
    EXPECT_EQ(folder.Read("other-name.xml"), content);
  }
  struct stat status;
  stat(folder.Path("log.xml").c_str(), &status);
  // Still two links: the save wrote into the shared inode instead of swapping in a new one.
  EXPECT_EQ(status.st_nlink, 2u);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"log.xml", "other-name.xml"}));
}

TEST(SaveKeepsTheFileTest, LongNamesGetShortHiddenNamesOfTheirOwn) {
  struct Case {
    std::size_t length;
    bool shortened;
  };
  // With a 255-byte limit, a dot plus 246 bytes plus .journal is exactly 255, while 247 makes 256
  // and must be shortened.
  for (const Case c : {Case{200, false}, Case{246, false}, Case{247, true}, Case{255, true}}) {
    const std::string name(c.length, 'a');
    const std::string journal = files::FittingName(name, ".", ".journal");
    EXPECT_LE(journal.size(), files::kLongestFileName) << c.length;
    EXPECT_EQ(journal == "." + name + ".journal", !c.shortened) << c.length;
    EXPECT_EQ(files::FittingName(name, ".", ".journal"), journal);  // the same every run
    // A name one byte longer must not shorten to the same result, so distinct names keep distinct
    // hidden names.
    EXPECT_NE(files::FittingName(name + "b", ".", ".journal"), journal);
  }
  // Cut at a character, never inside one.
  std::string wide;
  // The loop ends at 84 characters, 252 bytes, since each 鮎 takes three UTF-8 bytes.
  while (wide.size() < 250)
    wide += "鮎";
  const std::string cut = files::FittingName(wide, ".", ".saving-XXXXXX");
  EXPECT_LE(cut.size(), files::kLongestFileName);
  // Taking away the leading dot and the 31 bytes of tilde, sixteen-character tag and suffix leaves
  // the kept part of the name, which must be whole three-byte characters; if as much as fits is
  // kept, 223 free bytes hold 74 characters, 222 bytes.
  EXPECT_EQ((cut.size() - std::string("~0123456789abcdef.saving-XXXXXX").size() - 1) % 3, 0u);
}

TEST(SaveKeepsTheFileTest, ASaveAndItsLeftoversWorkForNamesUpToTheLimit) {
  // At 255 the name itself fills the limit, so every hidden name beside it has to be shortened.
  for (const std::size_t length : {240u, 250u, 255u}) {
    TempFolder folder;
    const std::string name = std::string(length - 4, 'k') + ".xml";
    const std::string path = folder.Path(name);
    files::WriteWholeFile(path, "first");
    files::WriteWholeFile(path, "second");
    EXPECT_EQ(folder.Read(name), "second") << length;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{name}) << length;
  }
}

// Leftovers of saves a crash ended: the user's own, unheld, of this data file only.
TEST(SaveKeepsTheFileTest, LeftoverSavesNoSaveHoldsAreRemovedAtOpen) {
  TempFolder folder;
  folder.Write("log.xml", "log");
  folder.Write(".log.xml.saving-a1B2c3", "<?xml left by a crash");
  folder.Write(".log.xml.saving-held00", "<?xml a save in progress");
  folder.Write(".log.xml.backup", "the user's own");
  folder.Write(".other.xml.saving-x1y2z3", "another catch log's");
  // toolong has seven characters after saving-, not six like the other leftovers, and it is
  // expected to stay.
  folder.Write(".log.xml.saving-toolong", "not one of ours");
  // An exclusive flock stands for a save still running, and that leftover must survive.
  const int held = open(folder.Path(".log.xml.saving-held00").c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  files::RemoveLeftoverSaves(folder.Path("log.xml"), ChecksFor());
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{".log.xml.backup", ".log.xml.saving-held00",
                                                      ".log.xml.saving-toolong",
                                                      ".other.xml.saving-x1y2z3", "log.xml"}));
  close(held);
  // A dot, 251 bytes and .saving- make 260 bytes, so this leftover carries a shortened name and
  // must still be recognised.
  const std::string longName(251, 'q');
  folder.Write(longName, "log");
  const std::string leftover = files::FittingName(longName, ".", ".saving-") + "Zz9Yy8";
  folder.Write(leftover, "<?xml left by a crash");
  files::RemoveLeftoverSaves(folder.Path(longName), ChecksFor());
  EXPECT_EQ(folder.Read(leftover), "");
  // The second call targeted only the long name, so the now unlocked held00 leftover stays.
  EXPECT_TRUE(std::filesystem::exists(folder.Path(".log.xml.saving-held00")));
}

// A crash while a whole save was copied into a hard-linked file: the next open finishes it.
TEST(SaveKeepsTheFileTest, ASaveCopyingIntoAHardLinkedFileIsFinishedAtOpen) {
  TempFolder folder;
  folder.Write("log.xml", std::string(3000, 'o'));
  ASSERT_EQ(link(folder.Path("log.xml").c_str(), folder.Path("twin.xml").c_str()), 0);
  const std::string saved = "whole new content";
  folder.Write(".log.xml.copying-Q1w2E3", saved);
  // The leftover's bytes are exactly what ChecksFor was told was being saved, so the copy is
  // completed into both linked names and the leftover goes.
  files::RemoveLeftoverSaves(folder.Path("log.xml"), ChecksFor(saved));
  EXPECT_EQ(folder.Read("log.xml"), saved);
  EXPECT_EQ(folder.Read("twin.xml"), saved);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"log.xml", "twin.xml"}));
}

TEST(SaveKeepsTheFileTest, AHeldDataFileRefusesASecondHolderUntilReleased) {
  TempFolder folder;
  // A path on disk and one not yet created must both be refused to a second holder.
  for (const bool onDisk : {true, false}) {
    SCOPED_TRACE(onDisk);
    const std::string path = folder.Path(onDisk ? "log.xml" : "new.xml");
    if (onDisk) folder.Write("log.xml", "log");
    files::HeldDataFile first, second;
    first.Hold(path);
    EXPECT_TRUE(first.IsHeld());
    EXPECT_EQ(FailureText([&] { second.Hold(path); }),
              Cp932("データファイル ") + path + Cp932(" は別のウィンドウで開かれています"));
    EXPECT_FALSE(second.IsHeld());
    first.Release();
    second.Hold(path);
    EXPECT_TRUE(second.IsHeld());
    second.Release();
  }
  // A catch log not on disk leaves nothing behind once released.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"log.xml"});
}

}  // namespace
