/*
 * Checks how entries from a sync-conflict copy are taken into an open catch log. The fixture
 * writes a log and a divergent copy, then opens the store on the log with a CrashJournal set,
 * examined and started. The local TakeIn helper joins EntriesMissingFrom, which finds the copy's
 * entries the store lacks, to AddEntries, which adds them through the journal. The tests cover
 * duplicate counting, a crash after taking in, an unreadable copy and SetConflictCopyAside's
 * hidden names.
 */
#include <memory>

#include <gtest/gtest.h>

#include "platform/Failure.h"
#include "storage/ConflictCopyTakeIn.h"
#include "storage/CrashJournal.h"
#include "tests/storage/CatchLogFixture.h"
#include "tests/support/JournalName.h"

namespace {

const char* const kCopy = "log.sync-conflict-20261213-151550-XKJZOSK.xml";

// Builds one ROW with a fixed date, weather and size. An empty memo leaves the Memo attribute out
// entirely rather than writing it empty.
std::string Row(const std::string& name, const std::string& memo = "") {
  return "<ROW Date=\"20261213\" Weather=\"fine\" Name=\"" + name + "\" Size=\"30cm\"" +
         (memo.empty() ? "" : " Memo=\"" + memo + "\"") + "/>";
}

// Joins fields 2 and 5 of each row, the name and the memo, with a dash where a field has no value.
std::vector<std::string> Names(const RecordStore& store) {
  std::vector<std::string> names;
  for (int row = 0; row < store.EntryCount(); ++row)
    names.push_back(store.RowFieldText(row, 2).value_or("-") + "/" +
                    store.RowFieldText(row, 5).value_or("-"));
  return names;
}

// What the open does with one copy: gives the number of entries it added.
std::size_t TakeIn(RecordStore& store, CrashJournal& journal, const std::string& copy) {
  // Counted before adding, so the result is the number found missing.
  const auto missing = EntriesMissingFrom(store, copy);
  AddEntries(store, journal, missing);
  return missing.size();
}

class ConflictCopyTakeInTest : public testing::Test {
 protected:
  ConflictCopyTakeInTest() {
    store.SetJournal(journal.get());
    // Both sides held ayu, iwana twice and koi; this side edited koi's memo, the other side
    // edited it otherwise, added a third iwana and a yamame, and deleted ayu.
    folder.Write("log.xml",
                 CatchLogDocument(Row("ayu") + Row("iwana") + Row("iwana") + Row("koi", "m")));
    // The copy holds three iwana to the log's two, so duplicates count: one iwana is missing, as
    // are koi with memo o and yamame. Ayu, absent from the copy, is never removed.
    folder.Write(kCopy, CatchLogDocument(Row("iwana") + Row("koi", "o") + Row("iwana") +
                                         Row("iwana") + Row("yamame")));
    OpenOn(store, folder.Path("log.xml"));
    journal->Examine(store);
    journal->Start();
  }

  TempFolder folder;
  std::unique_ptr<CrashJournal> journal = std::make_unique<CrashJournal>();
  RecordStore store{"cdsFish", StoredEmptyStructure()};
};

TEST_F(ConflictCopyTakeInTest, WhatTheLogLacksComesInOnceAndNothingItHoldsGoes) {
  // The three arrive after the log's four, in the copy's order. A change log count of zero means
  // the additions were already accepted.
  EXPECT_EQ(TakeIn(store, *journal, folder.Path(kCopy)), 3u);
  const std::vector<std::string> expected{"ayu/-", "iwana/-", "iwana/-", "koi/m",
                                          "koi/o", "iwana/-", "yamame/-"};
  EXPECT_EQ(Names(store), expected);
  EXPECT_EQ(store.ChangeLogCount(), 0);
  // Taken in twice, nothing more comes.
  EXPECT_EQ(TakeIn(store, *journal, folder.Path(kCopy)), 0u);
  // Each addition is in the journal: a crash now loses none.
  store.SetFileName("");
  // With the file name cleared the close saves nothing, so the three additions survive only in the
  // journal.
  store.Close();
  store.SetJournal(nullptr);
  // The store lets go of the journal before the journal is destroyed, so the store never holds a
  // dangling pointer.
  journal.reset();
  CrashJournal next;
  RecordStore reopened("cdsFish", StoredEmptyStructure());
  reopened.SetJournal(&next);
  OpenOn(reopened, folder.Path("log.xml"));
  ASSERT_EQ(next.Examine(reopened), JournalFinding::Offered);
  EXPECT_EQ(next.OfferedChanges(), 3u);
  next.Restore(reopened);
  EXPECT_EQ(Names(reopened), expected);
}

TEST_F(ConflictCopyTakeInTest, ACopyThatCannotBeReadAddsNothingAndStays) {
  // A truncated document: reading it throws before anything is added, and the copy is left on
  // disk.
  folder.Write(kCopy, "<DATAPACKET Version=\"2.0\"><METADATA>");
  EXPECT_THROW(TakeIn(store, *journal, folder.Path(kCopy)), Failure);
  EXPECT_EQ(store.EntryCount(), 4);
  EXPECT_EQ(folder.Read(kCopy), "<DATAPACKET Version=\"2.0\"><METADATA>");
}

TEST_F(ConflictCopyTakeInTest, ACopySetAsideTakesAHiddenNameOfItsOwnAndReplacesNothing) {
  const std::string bytes = folder.Read(kCopy);
  // The first hidden name is already taken, so the copy moves to that name with -2 appended
  // instead of overwriting it.
  const std::string first = "." + std::string(kCopy) + ".taken-in";
  folder.Write(first, "an earlier copy set aside");
  EXPECT_EQ(SetConflictCopyAside(folder.Path(kCopy)), folder.Path(first + "-2"));
  EXPECT_EQ(folder.Read(first), "an earlier copy set aside");
  EXPECT_EQ(folder.Read(first + "-2"), bytes);
  // The copy's own name is gone from the folder; its bytes now live only under the -2 name.
  EXPECT_EQ(folder.Names(),
            (std::vector<std::string>{first, first + "-2", OwnJournalName("log.xml"), "log.xml"}));
  EXPECT_EQ(SetConflictCopyAside(folder.Path(kCopy)), "");  // gone: nothing to move
}

}  // namespace
