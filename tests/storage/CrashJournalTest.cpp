#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include "platform/Failure.h"
#include "storage/CrashJournal.h"
#include "storage/JournalFormat.h"
#include "tests/storage/CatchLogFixture.h"
#include "tests/support/FailureText.h"

namespace {

const std::string kRows =
    "<ROW Date=\"20050612\" Weather=\"fine\" Name=\"ayu\" Memo=\"cold\" PicName=\"ayu.jpeg\"/>"
    "<ROW Date=\"20050613\" Weather=\"rain\" Name=\"iwana\"/>"
    "<ROW Date=\"20050614\" Name=\"koi\"/>";

CatchEntry Entry(const std::string& name, const std::string& memo = "") {
  return {"2006/07/0" + std::to_string(name.size() % 9 + 1),
          "fine",
          name,
          "30cm",
          "pool",
          memo,
          name + ".jpeg"};
}

// One step of a session as the window makes it: each ends with AcceptAllChanges.
using Step = std::function<void(RecordStore&)>;

Step Add(const CatchEntry& entry) {
  return [entry](RecordStore& store) { AddEntry(store, entry); };
}

Step Update(int row, const CatchEntry& entry) {
  return [row, entry](RecordStore& store) {
    store.MoveCurrent(row - store.CurrentRow());
    store.Edit();
    WriteEntry(store, entry);
    store.Post();
    store.AcceptAllChanges();
  };
}

Step Remove(int row) {
  return [row](RecordStore& store) {
    store.MoveCurrent(row - store.CurrentRow());
    store.Delete();
    store.AcceptAllChanges();
  };
}

// Adds, updates (one with the memo it already has, which still counts) and deletes.
std::vector<Step> Session() {
  return {Add(Entry("yamame", "first\r\nlines")),
          Update(0, Entry("ayu", "cold")),
          Remove(1),
          Add(Entry("ugui")),
          Update(3, Entry("ugui", "more")),
          Remove(0),
          Update(0, Entry("koi2"))};
}

int FailureCode(const std::function<void()>& call) {
  try {
    call();
  } catch (const Failure& failure) {
    return failure.Code();
  }
  return 0;
}

class CrashJournalTest : public testing::Test {
 protected:
  CrashJournalTest() { folder.Write("log.xml", CatchLogDocument(kRows)); }

  // The bytes a run that makes the first `steps` steps and ends normally saves.
  std::string Uninterrupted(std::size_t steps) {
    folder.Write("reference.xml", CatchLogDocument(kRows));
    {
      RecordStore store("cdsFish", StoredEmptyStructure());
      OpenOn(store, folder.Path("reference.xml"));
      const auto session = Session();
      for (std::size_t s = 0; s < steps; ++s)
        session[s](store);
    }
    const std::string bytes = folder.Read("reference.xml");
    std::remove(folder.Path("reference.xml").c_str());
    return bytes;
  }

  // A run with its journal that makes the first `steps` steps and then ends without saving,
  // as a crash does.
  void CrashAfter(std::size_t steps, const std::string& name = "log.xml") {
    CrashJournal journal;
    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetJournal(&journal);
    OpenOn(store, folder.Path(name));
    EXPECT_EQ(journal.Examine(store), JournalFinding::None);
    const auto session = Session();
    for (std::size_t s = 0; s < steps; ++s) {
      session[s](store);
      journal.Flush();
    }
    store.SetFileName("");  // its close then saves nothing
  }

  std::string JournalBytes() { return folder.Read(".log.xml.journal"); }

  TempFolder folder;
};

TEST_F(CrashJournalTest, ANormalRunLeavesNoJournalAndACrashedOneIsRestoredByteForByte) {
  {
    CrashJournal journal;
    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetJournal(&journal);
    OpenOn(store, folder.Path("log.xml"));
    store.Close();
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"log.xml"});
    store.Open();
    Session()[0](store);
    journal.Flush();
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{".log.xml.journal", "log.xml"}));
    EXPECT_EQ(folder.Mode(".log.xml.journal"), 0600u);
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"log.xml"});  // saved, then removed

  folder.Write("log.xml", CatchLogDocument(kRows));
  CrashAfter(Session().size());
  CrashJournal journal;
  RecordStore store("cdsFish", StoredEmptyStructure());
  store.SetJournal(&journal);
  OpenOn(store, folder.Path("log.xml"));
  ASSERT_EQ(journal.Examine(store), JournalFinding::Offered);
  EXPECT_EQ(journal.OfferedChanges(), Session().size());
  journal.Restore(store);
  EXPECT_EQ(store.ChangeLogCount(), 0);
  store.Close();
  EXPECT_EQ(folder.Read("log.xml"), Uninterrupted(Session().size()));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"log.xml"});
}

TEST_F(CrashJournalTest, AFailedSaveLeavesTheJournalThatStillHoldsTheChanges) {
  {
    CrashJournal journal;
    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetJournal(&journal);
    OpenOn(store, folder.Path("log.xml"));
    Session()[0](store);
    journal.Flush();
    chmod(folder.Path("log.xml").c_str(), 0444);
    EXPECT_EQ(FailureText([&] { store.Close(); }),
              Cp932("ファイル ") + folder.Path("log.xml") + Cp932(" を作成できません"));
  }
  chmod(folder.Path("log.xml").c_str(), 0644);
  CrashJournal journal;
  RecordStore store("cdsFish", StoredEmptyStructure());
  store.SetJournal(&journal);
  OpenOn(store, folder.Path("log.xml"));
  EXPECT_EQ(journal.Examine(store), JournalFinding::Offered);
  journal.Restore(store);
  store.Close();
  EXPECT_EQ(folder.Read("log.xml"), Uninterrupted(1));
}

TEST_F(CrashJournalTest, ATornLastRecordIsLeftOutAndEveryWholeOneRead) {
  CrashAfter(Session().size());
  const std::string whole = JournalBytes();
  RecordStore store("cdsFish", CatchLogDocument(kRows));
  // Where each record ends, from reading ever longer prefixes.
  std::vector<std::size_t> ends;
  for (std::size_t length = kJournalHeaderSize; length <= whole.size(); ++length) {
    const auto cut = std::string_view(whole).substr(0, length);
    const JournalContent content = ReadJournal(cut, store.Fields(), 3);
    if (content.batches.size() > ends.size()) ends.push_back(length);
    ASSERT_EQ(content.batches.size(), ends.size()) << length;
    EXPECT_EQ(content.wholeLength, ends.empty() ? kJournalHeaderSize : ends.back()) << length;
  }
  ASSERT_EQ(ends.size(), Session().size());
  EXPECT_EQ(ends.back(), whole.size());
  // The same cuts with the rest of the file's room left as zero bytes, as a file extended but
  // never written reads: a record is whole only when the bytes it misses were zero anyway.
  for (std::size_t length = kJournalHeaderSize; length <= whole.size(); ++length) {
    std::string zeroed(whole.size(), '\0');
    zeroed.replace(0, length, whole.substr(0, length));
    std::size_t expected = 0;
    for (std::size_t begin = kJournalHeaderSize; expected < ends.size(); ++expected) {
      if (zeroed.compare(begin, ends[expected] - begin, whole, begin, ends[expected] - begin))
        break;
      begin = ends[expected];
    }
    EXPECT_EQ(ReadJournal(zeroed, store.Fields(), 3).batches.size(), expected) << length;
  }
}

TEST_F(CrashJournalTest, AHostileJournalFailsWithItsCode) {
  CrashAfter(3);
  const std::string whole = JournalBytes();
  RecordStore store("cdsFish", CatchLogDocument(kRows));
  const auto fields = store.Fields();
  const std::string header = whole.substr(0, kJournalHeaderSize);
  const auto withBatch = [&](const ChangeBatch& batch) {
    std::string bytes = header;
    AppendJournalRecord(bytes, batch);
    return bytes;
  };
  const EntryValues seven(7);
  std::string flipped = whole;
  flipped[kJournalHeaderSize + 20] ^= 1;  // inside the first record, two more follow
  std::string badHeader = whole;
  badHeader[10] ^= 1;
  EntryValues longName = seven;
  longName[2] = std::string(21, 'x');
  EntryValues badDate = seven;
  badDate[0] = std::string("\xFF\xFF\xFF\xFF", 4);
  EntryValues emptyMemo = seven;
  emptyMemo[5] = std::string();
  const struct {
    std::string bytes;
    int code;
  } cases[] = {
      {whole, 0},
      {"", kJournalHeader},
      {"plain text, not a journal at all, but long enough for a header", kJournalHeader},
      {badHeader, kJournalHeader},
      {flipped, kJournalRecord},
      {withBatch({}), kJournalRecord},
      {withBatch({{ChangeKind::Insert, 2, seven, {}}}), kJournalChange},
      {withBatch({{ChangeKind::Insert, 3, EntryValues(6), {}}}), kJournalChange},
      {withBatch({{ChangeKind::Insert, 3, longName, {}}}), kJournalChange},
      {withBatch({{ChangeKind::Insert, 3, badDate, {}}}), kJournalChange},
      {withBatch({{ChangeKind::Insert, 3, emptyMemo, {}}}), kJournalChange},
      {withBatch({{ChangeKind::Deletion, 3, {}, {}}}), kJournalChange},
      {withBatch({{ChangeKind::Deletion, 0, {}, {}},
                  {ChangeKind::Deletion, 0, {}, {}},
                  {ChangeKind::Deletion, 0, {}, {}},
                  {ChangeKind::Deletion, 0, {}, {}}}),
       kJournalChange},
      {withBatch({{ChangeKind::Modification, 0, seven, std::vector<bool>(7, true)}}),
       kJournalRecord},
      {withBatch({{ChangeKind::Deletion, 2, {}, {}}, {ChangeKind::Insert, 2, seven, {}}}), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FailureCode([&] { ReadJournal(c.bytes, fields, 3); }), c.code) << c.bytes.size();
  }
}

TEST_F(CrashJournalTest, ASecondCopyIsRefusedTheFileAndNeverTouchesTheJournal) {
  CrashJournal first;
  RecordStore running("cdsFish", StoredEmptyStructure());
  running.SetJournal(&first);
  OpenOn(running, folder.Path("log.xml"));
  Session()[0](running);
  first.Flush();
  const std::string held = JournalBytes();

  {
    CrashJournal second;
    RecordStore other("cdsFish", StoredEmptyStructure());
    other.SetJournal(&second);
    other.Close();
    other.SetFileName(folder.Path("log.xml"));
    EXPECT_THROW(other.Open(), Failure);
    EXPECT_EQ(other.State(), StoreState::Closed);
  }
  EXPECT_EQ(JournalBytes(), held);
  running.Close();
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"log.xml"});
}

TEST_F(CrashJournalTest, AJournalOfAnotherContentIsKeptAsideUnderNamesOfItsOwn) {
  CrashAfter(2);
  const std::string first = JournalBytes();
  int changed = 0;
  for (const char* kept : {".log.xml.journal.kept-1", ".log.xml.journal.kept-2"}) {
    folder.Write("log.xml",
                 CatchLogDocument(kRows + "<ROW Name=\"" + std::to_string(++changed) + "\"/>"));
    CrashJournal journal;
    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetJournal(&journal);
    OpenOn(store, folder.Path("log.xml"));
    EXPECT_EQ(journal.Examine(store), JournalFinding::Unfit);
    EXPECT_EQ(journal.KeptPath(), folder.Path(kept));
    EXPECT_EQ(journal.Path(), folder.Path(".log.xml.journal"));
    // This run's own journal starts afresh, and the next open finds it unfit in turn.
    Session()[0](store);
    journal.Flush();
    store.SetFileName("");
  }
  EXPECT_EQ(folder.Read(".log.xml.journal.kept-1"), first);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{".log.xml.journal", ".log.xml.journal.kept-1",
                                                      ".log.xml.journal.kept-2", "log.xml"}));

  // Declined: kept aside as well, without a failure.
  std::remove(folder.Path(".log.xml.journal").c_str());
  CrashAfter(1);
  CrashJournal journal;
  RecordStore store("cdsFish", StoredEmptyStructure());
  store.SetJournal(&journal);
  OpenOn(store, folder.Path("log.xml"));
  ASSERT_EQ(journal.Examine(store), JournalFinding::Offered);
  journal.KeepAside();
  EXPECT_EQ(journal.KeptPath(), folder.Path(".log.xml.journal.kept-3"));
  store.SetFileName("");
}

TEST_F(CrashJournalTest, AMissingFileHasAnIdentityOfItsOwn) {
  const std::string path = folder.Path("new.xml");
  CrashAfter(1, "new.xml");
  CrashJournal journal;
  RecordStore store("cdsFish", StoredEmptyStructure());
  store.SetJournal(&journal);
  OpenOn(store, path);
  ASSERT_EQ(journal.Examine(store), JournalFinding::Offered);
  journal.Restore(store);
  EXPECT_EQ(store.EntryCount(), 1);
  store.SetFileName("");
}

TEST_F(CrashJournalTest, AnEmptyFileIsAnotherContentThanAMissingOne) {
  const std::string path = folder.Path("new.xml");
  CrashAfter(1, "new.xml");
  folder.Write("new.xml", "");
  CrashJournal journal;
  RecordStore store("cdsFish", StoredEmptyStructure());
  store.SetJournal(&journal);
  OpenOn(store, path);
  EXPECT_EQ(journal.Examine(store), JournalFinding::Unfit);
  store.SetFileName("");
}

ssize_t DiskFull(int, const void*, std::size_t, off_t) {
  errno = ENOSPC;
  return -1;
}

ssize_t HalfThenDiskFull(int fd, const void* bytes, std::size_t count, off_t offset) {
  if (count < 2) return DiskFull(fd, bytes, count, offset);
  return pwrite(fd, bytes, count / 2, offset);
}

TEST_F(CrashJournalTest, AFailedWriteIsReportedAndItsChangesGoWithTheNext) {
  {
    CrashJournal journal;
    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetJournal(&journal);
    OpenOn(store, folder.Path("log.xml"));
    const auto session = Session();
    for (std::size_t s = 0; s < 4; ++s) {
      session[s](store);
      journal.UseWriteCall(s == 1 ? DiskFull : s == 2 ? HalfThenDiskFull : ::pwrite);
      const std::string failure = FailureText([&] { journal.Flush(); });
      EXPECT_EQ(failure, s == 1 || s == 2 ? Cp932("ファイル ") + folder.Path(".log.xml.journal") +
                                                Cp932(" を作成できません")
                                          : "(no failure)");
    }
    store.SetFileName("");
  }
  CrashJournal journal;
  RecordStore store("cdsFish", StoredEmptyStructure());
  store.SetJournal(&journal);
  OpenOn(store, folder.Path("log.xml"));
  ASSERT_EQ(journal.Examine(store), JournalFinding::Offered);
  EXPECT_EQ(journal.OfferedChanges(), 4u);
  journal.Restore(store);
  store.Close();
  EXPECT_EQ(folder.Read("log.xml"), Uninterrupted(4));
}

}  // namespace

namespace {

struct RecordingJournal : StoreJournal {
  void Opened(std::string_view, std::string_view) override {}
  void Accepted(ChangeBatch batch) override { batches.push_back(std::move(batch)); }
  void Saved() override {}
  std::vector<ChangeBatch> batches;
};

TEST(StoreReplay, AnEntryPostedOnTheWayIsTheRunsOwnChangeAndTheReplayedOnesAreNot) {
  RecordingJournal journal;
  RecordStore store("cdsFish", CatchLogDocument(kRows));
  store.SetJournal(&journal);
  store.Append();
  store.SetFieldText("Name", "pending");
  store.ApplyAccepted({{ChangeKind::Insert, 4, EntryValues(7), {}}});
  EXPECT_EQ(store.EntryCount(), 5);
  ASSERT_EQ(journal.batches.size(), 1u);
  ASSERT_EQ(journal.batches[0].size(), 1u);
  EXPECT_EQ(journal.batches[0][0].position, 3u);
  EXPECT_EQ(journal.batches[0][0].values[2], std::optional<std::string>("pending"));
  EXPECT_EQ(store.ChangeLogCount(), 0);
}

}  // namespace
