/*
 * Checks that a crash journal beside log.xml is offered to a new run only when its name marks this
 * user and computer, or when it has the earlier unmarked name. Any other owner's journal is left
 * alone, while the new run keeps its own journal next to it. Each case makes a real journal with
 * LeaveJournalAs and renames it. It may then give the file to another user (root only) and lock it
 * as a live run would. A fresh run examines the folder, and afterwards the file's inode and bytes
 * must be unchanged. Other tests cover ComputerTag, the identity override and the name length
 * limit.
 */
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "platform/PosixFile.h"
#include "storage/CrashJournal.h"
#include "storage/JournalOwner.h"
#include "tests/storage/CatchLogFixture.h"
#include "tests/support/JournalName.h"

namespace {

using files::posix::UniqueFd;

// Chowning a journal to this user id needs root, so cases that need it are skipped otherwise.
constexpr uid_t kAnotherUser = 4242;

// EarlierForm is the fixed name ".log.xml.journal", with no user or computer in it.
enum class Who { ThisOwner, AnotherComputer, AnotherUser, AnotherUserAndComputer, EarlierForm };

struct OwnerCase {
  Who who;
  bool alive;            // its run still holds it
  bool ownedByThatUser;  // the file belongs to the user the name says (root only)
  // The result that Examine must report for this case.
  JournalFinding finding;
};

// The name a journal of `who` has beside log.xml.
std::string NameOf(Who who) {
  const JournalOwner self = ThisJournalOwner();
  const std::string elsewhere = ComputerTag("a laptop that shares the folder");
  JournalOwner owner = self;
  switch (who) {
    case Who::ThisOwner:
      break;
    case Who::AnotherComputer:
      owner.computer = elsewhere;
      break;
    case Who::AnotherUser:
      owner.user = kAnotherUser;
      break;
    case Who::AnotherUserAndComputer:
      owner = {kAnotherUser, elsewhere};
      break;
    case Who::EarlierForm:
      return ".log.xml.journal";
  }
  // The path is built on "/log.xml", and substr(1) drops the leading slash to leave a bare name
  // inside the folder; 10 is the space kept aside that the last test checks.
  return OwnedJournalPath("/log.xml", owner, 10).substr(1);
}

class JournalOwnerTest : public testing::Test {
 protected:
  // Every case starts from a log.xml that holds an empty catch log.
  JournalOwnerTest() { folder.Write("log.xml", CatchLogDocument("")); }

  // A run of this user on this computer that adds an entry and ends without saving; its
  // journal is then renamed to `name`.
  void LeaveJournalAs(const std::string& name) {
    {
      // The block ends journal and store before the rename, so the journal file is what a run that
      // stopped without saving leaves behind.
      CrashJournal journal;
      RecordStore store("cdsFish", StoredEmptyStructure());
      store.SetJournal(&journal);
      OpenOn(store, folder.Path("log.xml"));
      // The folder holds no journal yet, so there is nothing to find.
      EXPECT_EQ(journal.Examine(store), JournalFinding::None);
      AddEntry(store, AyuEntry());
      // Flush puts the added entry into this run's journal file, which must exist for the rename
      // below.
      journal.Flush();
      store.SetFileName("");
    }
    ASSERT_EQ(
        std::rename(folder.Path(OwnJournalName("log.xml")).c_str(), folder.Path(name).c_str()), 0);
  }

  ino_t Inode(const std::string& name) {
    struct stat status {};
    // lstat fails on a missing file, which then gives 0; it does not follow a link, so a link put
    // in the file's place shows a different inode.
    return lstat(folder.Path(name).c_str(), &status) == 0 ? status.st_ino : 0;
  }

  TempFolder folder;
};

TEST_F(JournalOwnerTest, OnlyTheUserAndComputerThatWroteAJournalAreOfferedItOthersLeaveItBe) {
  const bool root = geteuid() == 0;
  const OwnerCase cases[] = {
      {Who::ThisOwner, false, true, JournalFinding::Offered},
      {Who::ThisOwner, true, true, JournalFinding::Held},
      {Who::AnotherComputer, false, true, JournalFinding::None},
      {Who::AnotherComputer, true, true, JournalFinding::None},
      {Who::AnotherUser, false, false, JournalFinding::None},
      {Who::AnotherUser, true, false, JournalFinding::None},
      {Who::AnotherUser, false, true, JournalFinding::None},
      {Who::AnotherUser, true, true, JournalFinding::None},
      {Who::AnotherUserAndComputer, false, true, JournalFinding::None},
      {Who::AnotherUserAndComputer, true, true, JournalFinding::None},
      {Who::EarlierForm, false, true, JournalFinding::Offered},
      {Who::EarlierForm, true, true, JournalFinding::Held},
  };
  for (const OwnerCase& c : cases) {
    const std::string name = NameOf(c.who);
    const bool anotherUser = c.who == Who::AnotherUser || c.who == Who::AnotherUserAndComputer;
    SCOPED_TRACE(name + (c.alive ? " alive" : " crashed") +
                 (c.ownedByThatUser ? " owned by its user" : ""));
    // Only root may chown, so without root the cases that need another user's file are skipped
    // rather than failed.
    if (anotherUser && c.ownedByThatUser && !root) continue;  // only root can give it away
    LeaveJournalAs(name);
    if (anotherUser && c.ownedByThatUser) {
      ASSERT_EQ(chown(folder.Path(name).c_str(), kAnotherUser, kAnotherUser), 0);
    }
    const std::string bytes = folder.Read(name);
    const ino_t inode = Inode(name);
    UniqueFd holder(-1);
    if (c.alive) {
      // An exclusive, non-blocking flock on the file marks it as held by a running run; it stays
      // until holder is reset at the end of the case.
      holder = UniqueFd(open(folder.Path(name).c_str(), O_RDONLY | O_CLOEXEC));
      ASSERT_EQ(flock(holder.Get(), LOCK_EX | LOCK_NB), 0);
    }
    {
      CrashJournal journal;
      RecordStore store("cdsFish", StoredEmptyStructure());
      store.SetJournal(&journal);
      OpenOn(store, folder.Path("log.xml"));
      EXPECT_EQ(journal.Examine(store), c.finding);
      if (c.finding == JournalFinding::None) {
        // Another owner's journal is left as it is, and this run keeps its own beside it.
        EXPECT_TRUE(journal.Start());
        AddEntry(store, AyuEntry());
        journal.Flush();
        EXPECT_EQ(journal.Path(), folder.Path(OwnJournalName("log.xml")));
        // folder.Names() lists both journal names before "log.xml" because they start with "."
        // (0x2E), which sorts before "l".
        EXPECT_EQ(folder.Names(),
                  (std::vector<std::string>{std::min(name, OwnJournalName("log.xml")),
                                            std::max(name, OwnJournalName("log.xml")), "log.xml"}));
      }
      // Leave declines the offered journal, so the file stays for the inode and byte checks.
      if (c.finding == JournalFinding::Offered) journal.Leave();
      store.SetFileName("");
    }
    // No path may rewrite, replace or recreate the other journal: the same inode and the same
    // bytes.
    EXPECT_EQ(Inode(name), inode);
    EXPECT_EQ(folder.Read(name), bytes);
    // The lock is released before the files are removed, so the next case starts with only
    // log.xml.
    holder = UniqueFd(-1);
    for (const std::string& left : folder.Names()) {
      if (left != "log.xml") std::remove(folder.Path(left).c_str());
    }
  }
}

TEST_F(JournalOwnerTest, TheComputerTagIsStableAndTellsComputersApart) {
  // The tag depends only on its input: equal inputs give equal tags, and inputs that differ in the
  // last character give different ones.
  EXPECT_EQ(ComputerTag("3d1219c7c4c5404aaa1f6d2a48adfda4"),
            ComputerTag("3d1219c7c4c5404aaa1f6d2a48adfda4"));
  EXPECT_NE(ComputerTag("3d1219c7c4c5404aaa1f6d2a48adfda4"),
            ComputerTag("3d1219c7c4c5404aaa1f6d2a48adfda5"));
  EXPECT_EQ(ComputerTag("x").size(), 16u);
  const JournalOwner real = ThisJournalOwner();
  UseComputerIdentity("a laptop");
  EXPECT_EQ(ThisJournalOwner().computer, ComputerTag("a laptop"));
  // An empty identity ends the override and restores the real computer; the user stays the
  // effective uid.
  UseComputerIdentity("");
  EXPECT_EQ(ThisJournalOwner().computer, real.computer);
  EXPECT_EQ(real.user, geteuid());
}

TEST_F(JournalOwnerTest, AJournalNameFitsTheFileNameLimitWithItsKeptAsideEnd) {
  // With ".xml" the name is 254 characters, so ".<name>.journal" could not fit. Dropping the
  // leading slash and adding the 10 kept aside must still stay within 255, and two such names must
  // still give different journal paths.
  const std::string longName(250, 'a');
  const std::string path = OwnedJournalPath("/" + longName + ".xml", ThisJournalOwner(), 10);
  EXPECT_LE(path.size() - 1 + 10, 255u);
  EXPECT_TRUE(path.ends_with(".journal"));
  EXPECT_NE(path, OwnedJournalPath("/" + longName + "b.xml", ThisJournalOwner(), 10));
}

}  // namespace
