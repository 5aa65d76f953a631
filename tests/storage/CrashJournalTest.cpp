/*
 * Exercises CrashJournal, which writes each batch of accepted store changes beside the catch log
 * so that a run ending without a save can be restored at the next open. A run sets the journal on
 * a RecordStore, opens the log, and calls Examine to learn what an earlier journal holds. It then
 * calls Restore or Leave, and Start before its own batches are written by Flush. The tests stage
 * crashes by clearing the file name before the store closes, and compare restored saves byte for
 * byte with uninterrupted runs. They also cover torn, damaged, hostile, earlier-form, misplaced
 * and foreign journals, and the journal's reader and record format directly.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "platform/Failure.h"
#include "storage/ContentHash.h"
#include "storage/CrashJournal.h"
#include "storage/JournalFormat.h"
#include "tests/storage/CatchLogFixture.h"
#include "tests/support/FailureText.h"
#include "tests/support/JournalName.h"
#include "tests/support/OtherUser.h"

namespace {

// The log's three starting entries; the session's row numbers refer to them and to the entries it
// adds.
const std::string kRows =
    "<ROW Date=\"20050612\" Weather=\"fine\" Name=\"ayu\" Memo=\"cold\" PicName=\"ayu.jpeg\"/>"
    "<ROW Date=\"20050613\" Weather=\"rain\" Name=\"iwana\"/>"
    "<ROW Date=\"20050614\" Name=\"koi\"/>";

// The day is the name's length modulo 9 plus one, so different names usually get different dates.
// Six-letter yamame gets day 7.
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

// MoveCurrent is relative, so the row is reached by its difference from the current row.
Step Update(int row, const CatchEntry& entry) {
  return [row, entry](RecordStore& store) {
    store.MoveCurrent(row - store.CurrentRow());
    store.Edit();
    WriteEntry(store, entry);
    store.Post();
    store.AcceptAllChanges();
  };
}

// Each step ends with AcceptAllChanges, so each step reaches the journal as a batch of its own.
Step Remove(int row) {
  return [row](RecordStore& store) {
    store.MoveCurrent(row - store.CurrentRow());
    store.Delete();
    store.AcceptAllChanges();
  };
}

// Adds, updates (one with the memo it already has, which still counts) and deletes.
std::vector<Step> Session() {
  // Traced from the three rows: yamame is appended at 3, ayu is updated, and iwana is removed,
  // leaving ayu, koi, yamame. Ugui is then added at 3 and updated there, ayu is removed, and koi,
  // now first, becomes koi2.
  return {Add(Entry("yamame", "first\r\nlines")),
          Update(0, Entry("ayu", "cold")),
          Remove(1),
          Add(Entry("ugui")),
          Update(3, Entry("ugui", "more")),
          Remove(0),
          Update(0, Entry("koi2"))};
}

// Gives 0 when the call returns normally, so a code of 0 in the cases means the bytes were read.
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
  // Every test starts from a log holding kRows.
  CrashJournalTest() { folder.Write("log.xml", CatchLogDocument(kRows)); }

  // The bytes a run that makes the first `steps` steps and ends normally saves.
  std::string Uninterrupted(std::size_t steps) {
    // No journal is set on this store, so its save at the end of the block is an ordinary one.
    folder.Write("reference.xml", CatchLogDocument(kRows));
    {
      RecordStore store("cdsFish", StoredEmptyStructure());
      OpenOn(store, folder.Path("reference.xml"));
      const auto session = Session();
      for (std::size_t s = 0; s < steps; ++s)
        session[s](store);
    }
    // Read only after the store's scope has ended, which is where its close and save happen.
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
    // The folder must hold no journal yet, so the crashed run starts clean.
    EXPECT_EQ(journal.Examine(store), JournalFinding::None);
    const auto session = Session();
    for (std::size_t s = 0; s < steps; ++s) {
      session[s](store);
      // Flushing after every step puts one record per step on disk, which the record-boundary
      // tests rely on.
      journal.Flush();
    }
    store.SetFileName("");  // its close then saves nothing
  }

  std::string JournalBytes() { return folder.Read(OwnJournalName("log.xml")); }

  // A saved run's journal stays beside the file (under `journalName`, with `others`) until the
  // next open finds the file holding its changes, which removes it without a word.
  void ExpectJournalGoesAtTheNextOpen(const std::string& journalName = OwnJournalName("log.xml"),
                                      std::vector<std::string> others = {"log.xml"}) {
    // The names are sorted before they are compared with the folder's listing.
    std::vector<std::string> names = others;
    names.push_back(journalName);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(folder.Names(), names);
    CrashJournal journal;
    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetJournal(&journal);
    OpenOn(store, folder.Path("log.xml"));
    // Finding None while the journal is present means the file already holds its changes, and this
    // look alone removes the journal.
    EXPECT_EQ(journal.Examine(store), JournalFinding::None);
    store.SetFileName("");
    EXPECT_EQ(folder.Names(), others);
  }

  TempFolder folder;
};

TEST_F(CrashJournalTest, ANormalRunsJournalGoesAtTheNextOpenAndACrashedOneIsRestoredByteForByte) {
  {
    CrashJournal journal;
    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetJournal(&journal);
    OpenOn(store, folder.Path("log.xml"));
    // Closing right after opening, with no change made, leaves no journal file.
    store.Close();
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"log.xml"});
    // The journal file appears only once there is a change to flush.
    store.Open();
    Session()[0](store);
    journal.Flush();
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{OwnJournalName("log.xml"), "log.xml"}));
    // The journal is readable and writable by its owner alone.
    EXPECT_EQ(folder.Mode(OwnJournalName("log.xml")), 0600u);
  }
  ExpectJournalGoesAtTheNextOpen();

  folder.Write("log.xml", CatchLogDocument(kRows));
  // The whole session, then the run ends without saving.
  CrashAfter(Session().size());
  CrashJournal journal;
  RecordStore store("cdsFish", StoredEmptyStructure());
  store.SetJournal(&journal);
  OpenOn(store, folder.Path("log.xml"));
  // Offered means the next open found unsaved changes; all seven step batches are counted.
  ASSERT_EQ(journal.Examine(store), JournalFinding::Offered);
  EXPECT_EQ(journal.OfferedChanges(), Session().size());
  journal.Restore(store);
  // Restore leaves no pending changes: what it replays arrives as accepted changes.
  EXPECT_EQ(store.ChangeLogCount(), 0);
  store.Close();
  // The save after restoring must equal the bytes an uninterrupted run of all seven steps saves.
  EXPECT_EQ(folder.Read("log.xml"), Uninterrupted(Session().size()));
  ExpectJournalGoesAtTheNextOpen();
}

TEST_F(CrashJournalTest, AFailedSaveLeavesTheJournalThatStillHoldsTheChanges) {
  {
    CrashJournal journal;
    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetJournal(&journal);
    OpenOn(store, folder.Path("log.xml"));
    Session()[0](store);
    journal.Flush();
    // A read-only log makes the close's save fail, and the message names the log.
    chmod(folder.Path("log.xml").c_str(), 0444);
    EXPECT_EQ(FailureText([&] { store.Close(); }),
              Cp932("ファイル ") + folder.Path("log.xml") + Cp932(" を作成できません"));
  }
  // Write access is given back so the second run's save can succeed.
  chmod(folder.Path("log.xml").c_str(), 0644);
  CrashJournal journal;
  RecordStore store("cdsFish", StoredEmptyStructure());
  store.SetJournal(&journal);
  OpenOn(store, folder.Path("log.xml"));
  EXPECT_EQ(journal.Examine(store), JournalFinding::Offered);
  journal.Restore(store);
  store.Close();
  // The journal outlived the failed save, so restoring its single step reproduces the one-step
  // run.
  EXPECT_EQ(folder.Read("log.xml"), Uninterrupted(1));
}

TEST_F(CrashJournalTest, ATornLastRecordIsLeftOutAndEveryWholeOneRead) {
  CrashAfter(Session().size());
  const std::string whole = JournalBytes();
  // A store built from kRows itself supplies the field list that values are checked against.
  RecordStore store("cdsFish", CatchLogDocument(kRows));
  // Where each record ends, from reading ever longer prefixes.
  std::vector<std::size_t> ends;
  for (std::size_t length = kJournalHeaderSize; length <= whole.size(); ++length) {
    const auto cut = std::string_view(whole).substr(0, length);
    // The 3 is the log's entry count, which positions are checked against; passing nullopt
    // elsewhere turns that check off.
    const JournalContent content = ReadJournal(cut, store.Fields(), 3);
    // The batch count grows by one exactly where a record has just become whole, so each such
    // length is recorded as an end.
    if (content.batches.size() > ends.size()) ends.push_back(length);
    ASSERT_EQ(content.batches.size(), ends.size()) << length;
    // wholeLength reaches the end of the last complete record, or the header alone before the
    // first.
    EXPECT_EQ(content.wholeLength, ends.empty() ? kJournalHeaderSize : ends.back()) << length;
  }
  // Seven records, and the last ends exactly at the file's end, so nothing trails it.
  ASSERT_EQ(ends.size(), Session().size());
  EXPECT_EQ(ends.back(), whole.size());
  // The same cuts with the rest of the file's room left as zero bytes, as a file extended but
  // never written reads: a record is whole only when the bytes it misses were zero anyway.
  for (std::size_t length = kJournalHeaderSize; length <= whole.size(); ++length) {
    // The prefix followed by zeros up to the journal's full size.
    std::string zeroed(whole.size(), '\0');
    zeroed.replace(0, length, whole.substr(0, length));
    std::size_t expected = 0;
    // Counts the records that still match the original in the padded copy. A record cut where its
    // missing bytes were zero anyway still reads as whole.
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
  std::string sealedBadLength = whole;  // its checksum made right for a wrong length
  // A record is an 8-byte checksum, a 4-byte little-endian length and the payload, and the
  // checksum covers the length and payload. Flipping the length's lowest bit changes it by one;
  // the checksum is then recomputed over the length and the bytes it now claims.
  sealedBadLength[kJournalHeaderSize + 8] ^= 1;
  WriteLittleEndian(
      sealedBadLength.data() + kJournalHeaderSize,
      ContentHash(
          std::string_view(sealedBadLength)
              .substr(kJournalHeaderSize + 8,
                      4 + ReadLittleEndian(sealedBadLength.data() + kJournalHeaderSize + 8, 4))),
      8);
  std::string badHeader = whole;
  // Byte 10 lies inside the part of the header that its checksum covers.
  badHeader[10] ^= 1;
  EntryValues longName = seven;
  // A name too long for the Name field.
  longName[2] = std::string(21, 'x');
  EntryValues badDate = seven;
  // Four 0xFF bytes in place of a date.
  badDate[0] = std::string("\xFF\xFF\xFF\xFF", 4);
  EntryValues emptyMemo = seven;
  // A memo present but empty, which a change may not hold; an absent value is written as no value
  // instead.
  emptyMemo[5] = std::string();
  // Positions are checked against the three rows as each change applies in turn. An insert at 2
  // fails while one at 3 passes, and once row 2 is deleted an insert at 2 passes. Deleting row 3
  // fails, and the fourth deletion at 0 finds no row left. An empty batch fails as a record, as
  // does a modification given no values at open, while a deletion without them is read.
  const struct {
    std::string bytes;
    int code;
  } cases[] = {
      {whole, 0},
      {"", kJournalHeader},
      {"plain text, not a journal at all, but long enough for a header", kJournalHeader},
      {badHeader, kJournalHeader},
      {sealedBadLength, kJournalRecord},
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
      // The entry's values at open, kept with an update or a deletion, are checked as well.
      {withBatch({{ChangeKind::Deletion, 0, {}, {}, seven}}), 0},
      {withBatch({{ChangeKind::Deletion, 0, {}, {}, EntryValues(6)}}), kJournalChange},
      {withBatch({{ChangeKind::Modification, 0, seven, std::vector<bool>(7), longName}}),
       kJournalChange},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FailureCode([&] { ReadJournal(c.bytes, fields, 3); }), c.code) << c.bytes.size();
  }
  // Read for a file changed since, places are not known: only the values are checked.
  const std::string farAway = withBatch({{ChangeKind::Deletion, 1000, {}, {}, seven}});
  // Position 1000 lies far beyond three rows, so it fails where the count is known and passes with
  // nullopt. A bad value fails either way.
  EXPECT_EQ(FailureCode([&] { ReadJournal(farAway, fields, 3); }), kJournalChange);
  EXPECT_EQ(FailureCode([&] { ReadJournal(farAway, fields, std::nullopt); }), 0);
  const std::string badValue = withBatch({{ChangeKind::Insert, 1000, longName, {}}});
  EXPECT_EQ(FailureCode([&] { ReadJournal(badValue, fields, std::nullopt); }), kJournalChange);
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
    // Closed first so the file name can be set, then Open must refuse the file the first run holds
    // and leave the store closed.
    other.Close();
    other.SetFileName(folder.Path("log.xml"));
    EXPECT_THROW(other.Open(), Failure);
    EXPECT_EQ(other.State(), StoreState::Closed);
  }
  // The refused open neither writes to nor truncates the running journal.
  EXPECT_EQ(JournalBytes(), held);
  running.Close();
  // The first run closes normally, so its journal goes at the next open.
  ExpectJournalGoesAtTheNextOpen();
}

// What another program does to the catch log while a run has it open.
struct ChangeBehind {
  const char* name;
  // Alters the named file in the folder after a run has opened it.
  std::function<void(TempFolder&, const std::string&)> make;
  // What Examine should report about the file since the journal was written.
  CrashJournal::Since since;
  MergeCounts counts;  // of the session's seven changes
};

const ChangeBehind kChangesBehind[] = {
    {"a row added",
     [](TempFolder& folder, const std::string& name) {
       // A fourth row is appended; none of the rows the session touches change.
       folder.Write(name, CatchLogDocument(kRows + "<ROW Date=\"20050701\" Name=\"funa\"/>"));
     },
     CrashJournal::Since::Changed,
     {5, 0}},
    {"the rows this run updated and deleted changed there too",
     [](TempFolder& folder, const std::string& name) {
       // Ayu loses its weather, memo and picture, iwana is gone, and koi stays as it was. Two of
       // the session's changes therefore cannot be applied.
       folder.Write(name, CatchLogDocument("<ROW Date=\"20050612\" Name=\"ayu\"/>"
                                           "<ROW Date=\"20050614\" Name=\"koi\"/>"));
     },
     CrashJournal::Since::Changed,
     {3, 2}},
    {"the file removed",
     [](TempFolder& folder, const std::string& name) { std::remove(folder.Path(name).c_str()); },
     CrashJournal::Since::Removed,
     {2, 3}},
};

TEST_F(CrashJournalTest, AJournalOfAFileChangedSinceIsRestoredAsTheSaveMergesAndGoesOnFittingIt) {
  for (const ChangeBehind& c : kChangesBehind) {
    SCOPED_TRACE(c.name);
    // What the save at the end of an uninterrupted run makes of it.
    folder.Write("reference.xml", CatchLogDocument(kRows));
    // Set by a close whose file changed underneath it; these counts are what a restore must match.
    std::optional<MergeCounts> saved;
    {
      RecordStore store("cdsFish", StoredEmptyStructure());
      OpenOn(store, folder.Path("reference.xml"));
      for (const Step& step : Session())
        step(store);
      // Made after the steps and before the close, so the save finds the file changed.
      c.make(folder, "reference.xml");
      store.Close();
      saved = store.LastMerge();
    }
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->merged, c.counts.merged);
    EXPECT_EQ(saved->notApplied, c.counts.notApplied);

    folder.Write("log.xml", CatchLogDocument(kRows));
    CrashAfter(Session().size());
    // The same change made after the crash, so the journal meets it at the next open.
    c.make(folder, "log.xml");
    {
      CrashJournal journal;
      RecordStore store("cdsFish", StoredEmptyStructure());
      store.SetJournal(&journal);
      OpenOn(store, folder.Path("log.xml"));
      ASSERT_EQ(journal.Examine(store), JournalFinding::Offered);
      EXPECT_EQ(journal.OfferedSince(), c.since);
      EXPECT_EQ(journal.OfferedChanges(), Session().size());
      journal.Restore(store);
      ASSERT_TRUE(journal.RestoredMerge());
      EXPECT_EQ(journal.RestoredMerge()->merged, c.counts.merged);
      EXPECT_EQ(journal.RestoredMerge()->notApplied, c.counts.notApplied);
      // Nothing is kept aside, since the journal's changes fit the file's structure.
      EXPECT_TRUE(journal.KeptPath().empty());
      // Start writes this run's journal to fit the file as it now stands, which is why the next
      // open reports Unchanged.
      ASSERT_TRUE(journal.Start());
      store.SetFileName("");  // the run ends again without saving
    }
    // The journal now fits the file as it is, and gives back the merged changes once.
    CrashJournal journal;
    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetJournal(&journal);
    OpenOn(store, folder.Path("log.xml"));
    ASSERT_EQ(journal.Examine(store), JournalFinding::Offered);
    EXPECT_EQ(journal.OfferedSince(), CrashJournal::Since::Unchanged);
    journal.Restore(store);
    EXPECT_FALSE(journal.RestoredMerge());
    store.Close();
    // The restore and save must match the normal run's merged save byte for byte.
    EXPECT_EQ(folder.Read("log.xml"), folder.Read("reference.xml"));
    std::remove(folder.Path("reference.xml").c_str());
    ExpectJournalGoesAtTheNextOpen();
  }
}

// The journal as the earlier form wrote it: its magic, and no values at open in its changes.
std::string EarlierForm(const std::string& journal, const std::vector<Field>& fields) {
  const auto put = [](std::string& out, std::uint64_t value, std::size_t size) {
    const std::size_t at = out.size();
    out.resize(at + size);
    WriteLittleEndian(out.data() + at, value, size);
  };
  std::string bytes = journal.substr(0, kJournalHeaderSize);
  // Byte 3 of the magic marks the form: 'L' for the earlier one, '2' for the current, as the check
  // after Start shows.
  bytes[3] = 'L';
  // The header's last eight bytes are a checksum over the bytes before them, so they are
  // recomputed once the magic has changed.
  WriteLittleEndian(bytes.data() + kJournalHeaderSize - 8,
                    ContentHash(std::string_view(bytes).substr(0, kJournalHeaderSize - 8)), 8);
  for (const ChangeBatch& batch : ReadJournal(journal, fields, 3).batches) {
    std::string payload;
    // Earlier payload: a 4-byte change count, then per change a kind byte and a 4-byte position.
    // Deletions stop there. The others add a 2-byte value count and, per value, a flag byte (1 for
    // present, 2 for written), then a 4-byte length and the bytes.
    put(payload, batch.size(), 4);
    for (const StoreChange& change : batch) {
      put(payload, static_cast<std::uint8_t>(change.kind), 1);
      put(payload, change.position, 4);
      if (change.kind == ChangeKind::Deletion) continue;
      put(payload, change.values.size(), 2);
      for (std::size_t f = 0; f < change.values.size(); ++f) {
        const bool written = f < change.written.size() && change.written[f];
        put(payload, (change.values[f] ? 1 : 0) | (written ? 2 : 0), 1);
        if (!change.values[f]) continue;
        put(payload, change.values[f]->size(), 4);
        payload += *change.values[f];
      }
    }
    // Eight zero bytes hold the checksum's place until it is written over the length and payload.
    std::string record(8, '\0');
    put(record, payload.size(), 4);
    record += payload;
    WriteLittleEndian(record.data(), ContentHash(std::string_view(record).substr(8)), 8);
    bytes += record;
  }
  return bytes;
}

TEST_F(CrashJournalTest, AJournalOfTheEarlierFormIsRestoredWhereItFitsAndCountedWhereNot) {
  const auto fields = RecordStore("cdsFish", CatchLogDocument(kRows)).Fields();
  CrashAfter(Session().size());
  const std::string earlier = EarlierForm(JournalBytes(), fields);
  // Removed here and written back under the earlier name for each case.
  std::remove(folder.Path(OwnJournalName("log.xml")).c_str());
  const struct {
    const char* name;
    bool changed;
  } cases[] = {{"on the file it was written for", false}, {"on a file changed since", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The changed case has a fourth row the journal never saw.
    const std::string rows = kRows + (c.changed ? "<ROW Name=\"funa\"/>" : "");
    folder.Write("log.xml", CatchLogDocument(rows));
    folder.Write(".log.xml.journal", earlier);
    {
      CrashJournal journal;
      RecordStore store("cdsFish", StoredEmptyStructure());
      store.SetJournal(&journal);
      OpenOn(store, folder.Path("log.xml"));
      ASSERT_EQ(journal.Examine(store), JournalFinding::Offered);
      EXPECT_EQ(journal.OfferedChanges(), Session().size());
      journal.Restore(store);
      if (c.changed) {
        // The two adds are made; the updates and deletions cannot be placed: the updated
        // entry is added, the deletions are not made, and all three are counted.
        ASSERT_TRUE(journal.RestoredMerge());
        EXPECT_EQ(journal.RestoredMerge()->merged, 2);
        EXPECT_EQ(journal.RestoredMerge()->notApplied, 3);
        EXPECT_EQ(store.EntryCount(), 4 + 3);
      } else {
        EXPECT_FALSE(journal.RestoredMerge());
      }
      // The journal goes on in the current form.
      ASSERT_TRUE(journal.Start());
      EXPECT_EQ(folder.Read(".log.xml.journal")[3], '2');
      store.SetFileName("");
    }
    CrashJournal journal;
    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetJournal(&journal);
    OpenOn(store, folder.Path("log.xml"));
    ASSERT_EQ(journal.Examine(store), JournalFinding::Offered);
    EXPECT_EQ(journal.OfferedSince(), CrashJournal::Since::Unchanged);
    journal.Restore(store);
    store.Close();
    if (!c.changed) {
      // Compared byte for byte only where nothing merged; the changed file has no uninterrupted
      // run to match.
      EXPECT_EQ(folder.Read("log.xml"), Uninterrupted(Session().size()));
    }
    ExpectJournalGoesAtTheNextOpen(".log.xml.journal");
  }
}

TEST_F(CrashJournalTest, AReplacingJournalACrashLeftIsRemovedButNothingElseOfThatName) {
  CrashAfter(1);
  const struct {
    const char* name;
    std::string bytes;
    bool stays;
  } cases[] = {
      {"a journal written whole", JournalBytes(), false},
      {"one cut short at its creation", "", false},
      {"a file of the user's own", "notes of my own", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Something at the journal's name plus .new. A whole journal or an empty file there counts as
    // a replacement cut short, while other content stays.
    folder.Write(OwnJournalName("log.xml") + ".new", c.bytes);
    CrashJournal journal;
    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetJournal(&journal);
    OpenOn(store, folder.Path("log.xml"));
    EXPECT_EQ(journal.Examine(store), JournalFinding::Offered);
    EXPECT_EQ(std::filesystem::exists(folder.Path(OwnJournalName("log.xml") + ".new")), c.stays);
    // Leave answers the offer without restoring, so the journal stays for a later open.
    journal.Leave();
    store.SetFileName("");
  }
}

TEST_F(CrashJournalTest, AJournalWhoseChangesDoNotFitTheFilesStructureIsKeptAside) {
  CrashAfter(2);
  const std::string journalBytes = JournalBytes();
  // A log whose structure has only a 20-character Name field, which the journal's seven-value
  // changes cannot fit.
  folder.Write("log.xml",
               "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA>"
               "<FIELDS><FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"20\"/></FIELDS>"
               "<PARAMS/></METADATA><ROWDATA><ROW Name=\"ayu\"/></ROWDATA></DATAPACKET>");
  CrashJournal journal;
  RecordStore store("cdsFish", StoredEmptyStructure());
  store.SetJournal(&journal);
  OpenOn(store, folder.Path("log.xml"));
  EXPECT_EQ(journal.Examine(store), JournalFinding::Unfit);
  // Unfit moves the journal, byte for byte, to the first free .kept- name.
  EXPECT_EQ(journal.KeptPath(), folder.Path(OwnJournalName("log.xml") + ".kept-1"));
  EXPECT_EQ(folder.Read(OwnJournalName("log.xml") + ".kept-1"), journalBytes);
  store.SetFileName("");
}

TEST_F(CrashJournalTest, AJournalThatHoldsNoRecordGoesWithoutAWord) {
  CrashAfter(1);
  const std::string header = JournalBytes().substr(0, kJournalHeaderSize);
  std::remove(folder.Path(OwnJournalName("log.xml")).c_str());
  std::string otherHeader = header;
  otherHeader[12] ^= 1;  // another file's, its checksum no longer right either
  std::string earlierHeader = header;
  // The earlier form's magic on an otherwise current header.
  earlierHeader[3] = 'L';
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"zero bytes", ""},
      {"zeros for a header", std::string(kJournalHeaderSize, '\0')},
      {"a page of zeros", std::string(4096, '\0')},
      {"a header cut short", header.substr(0, 11)},
      {"a header cut short, zeros after it", header.substr(0, 20) + std::string(500, '\0')},
      {"a whole header", header},
      {"a header of another file", otherHeader},
      {"a header of the earlier form, zeros after it", earlierHeader + std::string(12, '\0')},
      {"the magic alone", header.substr(0, 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write(OwnJournalName("log.xml"), c.bytes);
    CrashJournal journal;
    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetJournal(&journal);
    OpenOn(store, folder.Path("log.xml"));
    // None of these holds a whole record, so each is removed without a word, nothing is kept
    // aside, and the run can start its own journal.
    EXPECT_EQ(journal.Examine(store), JournalFinding::None);
    EXPECT_TRUE(journal.KeptPath().empty());
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"log.xml"});
    EXPECT_TRUE(journal.Start());
    store.SetFileName("");
  }
  // What is not a journal's beginning stays, aside.
  folder.Write(OwnJournalName("log.xml"), "not a journal");
  CrashJournal journal;
  RecordStore store("cdsFish", StoredEmptyStructure());
  store.SetJournal(&journal);
  OpenOn(store, folder.Path("log.xml"));
  // Bytes that do not open as a journal are kept aside rather than removed.
  EXPECT_EQ(journal.Examine(store), JournalFinding::Unreadable);
  EXPECT_EQ(folder.Read(OwnJournalName("log.xml") + ".kept-1"), "not a journal");
  store.SetFileName("");
}

TEST_F(CrashJournalTest, AMissingFileHasAnIdentityOfItsOwn) {
  const std::string path = folder.Path("new.xml");
  // The crashed run was on a file that never existed, and the next open on the still-missing file
  // still fits the journal.
  CrashAfter(1, "new.xml");
  CrashJournal journal;
  RecordStore store("cdsFish", StoredEmptyStructure());
  store.SetJournal(&journal);
  OpenOn(store, path);
  ASSERT_EQ(journal.Examine(store), JournalFinding::Offered);
  journal.Restore(store);
  // The one added entry comes back into an empty store.
  EXPECT_EQ(store.EntryCount(), 1);
  store.SetFileName("");
}

TEST_F(CrashJournalTest, AnEmptyFileIsAnotherContentThanAMissingOne) {
  const std::string path = folder.Path("new.xml");
  CrashAfter(1, "new.xml");
  // An empty file now stands where none was, so the journal is still offered but reported as
  // Changed.
  folder.Write("new.xml", "");
  CrashJournal journal;
  RecordStore store("cdsFish", StoredEmptyStructure());
  store.SetJournal(&journal);
  OpenOn(store, path);
  EXPECT_EQ(journal.Examine(store), JournalFinding::Offered);
  EXPECT_EQ(journal.OfferedSince(), CrashJournal::Since::Changed);
  store.SetFileName("");
}

// A write call that always fails as a full disk does.
ssize_t DiskFull(int, const void*, std::size_t, off_t) {
  errno = ENOSPC;
  return -1;
}

// Writes half of what it is asked for and reports that short count; asked for fewer than two
// bytes, it fails as a full disk.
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
      // Steps 0 and 3 flush through pwrite and steps 1 and 2 through failing calls. Four changes
      // are offered afterwards, so the failed batches reached the disk with the next good flush.
      journal.UseWriteCall(s == 1 ? DiskFull : s == 2 ? HalfThenDiskFull : ::pwrite);
      const std::string failure = FailureText([&] { journal.Flush(); });
      EXPECT_EQ(failure, s == 1 || s == 2
                             ? Cp932("ファイル ") + folder.Path(OwnJournalName("log.xml")) +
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
  // Matching a clean four-step run shows that neither failed write left bytes that read as a
  // record.
  EXPECT_EQ(folder.Read("log.xml"), Uninterrupted(4));
}

TEST_F(CrashJournalTest, DamageBeforeTheEndKeepsTheRecordsBeforeItAndOnlyTheLastCanBeTorn) {
  CrashAfter(Session().size());
  const std::string whole = JournalBytes();
  const auto starts = JournalRecordStarts(whole);
  ASSERT_EQ(starts.size(), 7u);
  struct Case {
    std::string name;
    std::size_t at;
    unsigned char mask;
    std::size_t batches;  // read before the damage or the torn tail
    bool damaged;
  };
  std::vector<Case> cases;
  // Any flipped bit of the fourth record's length makes that record unreadable. The three before
  // it are kept, and the journal is flagged damaged, not merely torn.
  for (int bit = 0; bit < 32; ++bit) {
    cases.push_back({"length bit " + std::to_string(bit) + " of the fourth record",
                     starts[3] + 8 + static_cast<std::size_t>(bit / 8),
                     static_cast<unsigned char>(1u << (bit % 8)), 3, true});
  }
  // Either a checksum bit or a payload bit of the second record fails its checksum, keeping only
  // the first.
  cases.push_back({"the second record's checksum", starts[1] + 3, 0x10, 1, true});
  cases.push_back({"a byte inside the second record", starts[1] + 19, 0x01, 1, true});
  // The top bit of the last record's length pushes it far past the file's end while its bytes are
  // all there, which counts as damage, not a tear.
  cases.push_back({"the last record's length, its bytes whole", starts[6] + 11, 0x80, 6, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = whole;
    bytes[c.at] = static_cast<char>(bytes[c.at] ^ c.mask);
    RecordStore store("cdsFish", CatchLogDocument(kRows));
    const JournalContent content = ReadJournal(bytes, store.Fields(), 3);
    EXPECT_EQ(content.batches.size(), c.batches);
    EXPECT_EQ(content.damaged, c.damaged);
    // wholeLength ends where the first unread record starts.
    EXPECT_EQ(content.wholeLength, starts[c.batches]);
  }
  // The last record cut short, or its head alone: torn, nothing damaged.
  for (const std::size_t cut : {starts[6] + 5, starts[6] + 12, whole.size() - 1}) {
    RecordStore store("cdsFish", CatchLogDocument(kRows));
    const JournalContent content =
        ReadJournal(std::string_view(whole).substr(0, cut), store.Fields(), 3);
    EXPECT_EQ(content.batches.size(), 6u) << cut;
    EXPECT_FALSE(content.damaged) << cut;
  }
}

TEST_F(CrashJournalTest, ADamagedJournalGivesBackWhatIsWholeAndIsKeptAsideWhole) {
  CrashAfter(Session().size());
  std::string damaged = JournalBytes();
  const auto starts = JournalRecordStarts(damaged);
  damaged[starts[4] + 10] ^= 0x40;  // the fifth record's length runs far past the end
  folder.Write(OwnJournalName("log.xml"), damaged);
  {
    CrashJournal journal;
    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetJournal(&journal);
    OpenOn(store, folder.Path("log.xml"));
    ASSERT_EQ(journal.Examine(store), JournalFinding::Offered);
    EXPECT_TRUE(journal.OfferedDamaged());
    // Four records stand whole before the damaged fifth.
    EXPECT_EQ(journal.OfferedChanges(), 4u);
    journal.Restore(store);
    EXPECT_EQ(journal.KeptPath(), folder.Path(OwnJournalName("log.xml") + ".kept-1"));
    ASSERT_TRUE(journal.Start());
    // This run's journal starts with the changes made again: a crash now loses none of them.
    const JournalContent own = ReadJournal(JournalBytes(), store.Fields(), 3);
    EXPECT_EQ(own.changes, 4u);
    EXPECT_FALSE(own.damaged);
    store.SetFileName("");
  }
  // The kept copy is the damaged journal unaltered.
  EXPECT_EQ(folder.Read(OwnJournalName("log.xml") + ".kept-1"), damaged);
  CrashJournal journal;
  RecordStore store("cdsFish", StoredEmptyStructure());
  store.SetJournal(&journal);
  OpenOn(store, folder.Path("log.xml"));
  ASSERT_EQ(journal.Examine(store), JournalFinding::Offered);
  EXPECT_FALSE(journal.OfferedDamaged());
  journal.Restore(store);
  store.Close();
  EXPECT_EQ(folder.Read("log.xml"), Uninterrupted(4));
  // The kept copy survives the next open; only the journal itself goes.
  ExpectJournalGoesAtTheNextOpen(OwnJournalName("log.xml"),
                                 {OwnJournalName("log.xml") + ".kept-1", "log.xml"});
  EXPECT_EQ(folder.Read(OwnJournalName("log.xml") + ".kept-1"), damaged);
}

TEST_F(CrashJournalTest, DamageBeforeAnyWholeRecordIsUnreadableAndKeptAside) {
  CrashAfter(2);
  std::string damaged = JournalBytes();
  damaged[kJournalHeaderSize + 2] ^= 1;  // the first record's checksum; the second follows
  folder.Write(OwnJournalName("log.xml"), damaged);
  CrashJournal journal;
  RecordStore store("cdsFish", StoredEmptyStructure());
  store.SetJournal(&journal);
  OpenOn(store, folder.Path("log.xml"));
  // With the first record failing, no whole record precedes the damage, so nothing is offered.
  EXPECT_EQ(journal.Examine(store), JournalFinding::Unreadable);
  EXPECT_EQ(journal.KeptPath(), folder.Path(OwnJournalName("log.xml") + ".kept-1"));
  EXPECT_EQ(folder.Read(OwnJournalName("log.xml") + ".kept-1"), damaged);
  store.SetFileName("");
}

TEST_F(CrashJournalTest, AFileTouchedButNotChangedStillFitsItsJournal) {
  CrashAfter(2);
  // Only the modification time changes; the content is the same, so the journal still fits.
  const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 5}};
  ASSERT_EQ(utimensat(AT_FDCWD, folder.Path("log.xml").c_str(), times, 0), 0);
  CrashJournal journal;
  RecordStore store("cdsFish", StoredEmptyStructure());
  store.SetJournal(&journal);
  OpenOn(store, folder.Path("log.xml"));
  ASSERT_EQ(journal.Examine(store), JournalFinding::Offered);
  EXPECT_EQ(journal.OfferedChanges(), 2u);
  store.SetFileName("");
}

// Passes everything on to the crash journal but the news of the save: the run ends between
// the save's rename and the journal's removal.
struct EndedBeforeRemoval : StoreJournal {
  // Holds the journal by reference, so the journal must outlive this forwarder.
  explicit EndedBeforeRemoval(CrashJournal& journal) : journal(journal) {}
  void Opened(std::string_view name, std::uint64_t packetHash) override {
    journal.Opened(name, packetHash);
  }
  void Accepted(ChangeBatch batch) override { journal.Accepted(std::move(batch)); }
  void Saving(std::string_view bytes) override { journal.Saving(bytes); }
  // Swallowing this call is what leaves the journal behind after a successful save.
  void Saved() override {}
  CrashJournal& journal;
};

TEST_F(CrashJournalTest, AJournalWhoseChangesTheFileAlreadyHoldsGoesWithoutAWord) {
  {
    CrashJournal journal;
    EndedBeforeRemoval ended(journal);
    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetJournal(&ended);
    OpenOn(store, folder.Path("log.xml"));
    ASSERT_TRUE(journal.Start());
    for (const Step& step : Session()) {
      step(store);
      journal.Flush();
    }
    store.Close();
  }
  ASSERT_EQ(folder.Names(), (std::vector<std::string>{OwnJournalName("log.xml"), "log.xml"}));
  const std::string saved = folder.Read("log.xml");
  CrashJournal journal;
  RecordStore store("cdsFish", StoredEmptyStructure());
  store.SetJournal(&journal);
  OpenOn(store, folder.Path("log.xml"));
  // The file already holds every journalled change, so Examine removes the journal and offers
  // nothing.
  EXPECT_EQ(journal.Examine(store), JournalFinding::None);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"log.xml"});
  store.Close();
  // The silent removal leaves the log's bytes untouched.
  EXPECT_EQ(folder.Read("log.xml"), saved);
}

TEST_F(CrashJournalTest, WhatIsNotThisUsersPlainFileIsNeitherOpenedNorTakenOver) {
  folder.Write("target", "someone's");
  const struct {
    const char* name;
    std::function<void()> make;
    JournalFinding finding;
  } cases[] = {
      {"a link",
       [&] {
         symlink(folder.Path("target").c_str(), folder.Path(OwnJournalName("log.xml")).c_str());
       },
       JournalFinding::NotAFile},
      {"a folder", [&] { mkdir(folder.Path(OwnJournalName("log.xml")).c_str(), 0700); },
       JournalFinding::NotAFile},
      {"another user's file",
       [&] {
         CrashAfter(1);
         // Hands the journal to another uid and gid.
         ASSERT_EQ(chown(folder.Path(OwnJournalName("log.xml")).c_str(), 65534, 65534), 0);
       },
       JournalFinding::NotOwned},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    CrashJournal journal;
    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetJournal(&journal);
    OpenOn(store, folder.Path("log.xml"));
    EXPECT_EQ(journal.Examine(store), c.finding);
    // Each kind is moved aside to the first .kept- name instead of being opened.
    EXPECT_EQ(journal.KeptPath(), folder.Path(OwnJournalName("log.xml") + ".kept-1"));
    // This run's own journal is a new file of its own.
    EXPECT_TRUE(journal.Start());
    struct stat status {};
    // lstat, not stat, so a link left at the name would show as a link.
    ASSERT_EQ(lstat(folder.Path(OwnJournalName("log.xml")).c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_uid, geteuid());
    // Nothing was written through the link to its target.
    EXPECT_EQ(folder.Read("target"), "someone's");
    store.SetFileName("");
    // Removed so the next case's kept copy takes .kept-1 again.
    std::filesystem::remove_all(folder.Path(OwnJournalName("log.xml") + ".kept-1"));
  }
}

// In a shared folder with the sticky bit nobody but its owner may move a file: a neighbour's
// file at the owner's journal name stays there, is never opened, and costs no word; the owner's
// journal takes a fallback name of its own, which the next open finds.
TEST_F(CrashJournalTest, ANeighboursFileAtTheJournalsNameInAStickyFolderLeavesAFallbackName) {
  if (!CanBecomeOthers()) GTEST_SKIP() << "needs root to act as the owner and a neighbour";
  constexpr uid_t kOwner = 4601, kNeighbour = 4602;
  // Sticky and open to all: anyone may create files here, but only a file's owner, the folder's
  // owner or root may move or remove them.
  ASSERT_EQ(chmod(folder.Path().c_str(), 01777), 0);
  ASSERT_EQ(chown(folder.Path("log.xml").c_str(), kOwner, kOwner), 0);
  std::string planted;
  {
    AsUser owner(kOwner, kOwner);
    planted = OwnJournalName("log.xml");
  }
  {
    AsUser neighbour(kNeighbour, kNeighbour);
    // The neighbour plants a file at the owner's journal name, which the owner cannot then move
    // aside.
    folder.Write(planted, "the neighbour's");
  }
  const auto run = [&](JournalFinding finding, bool crash) {
    AsUser owner(kOwner, kOwner);
    CrashJournal journal;
    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetJournal(&journal);
    OpenOn(store, folder.Path("log.xml"));
    EXPECT_EQ(journal.Examine(store), finding);
    // Nothing is kept aside, since the planted file cannot be moved.
    EXPECT_TRUE(journal.KeptPath().empty());
    if (finding == JournalFinding::Offered) journal.Restore(store);
    EXPECT_TRUE(journal.Start());
    EXPECT_NE(journal.Path(), folder.Path(planted));
    if (crash) {
      Session()[0](store);
      journal.Flush();
      store.SetFileName("");
    } else {
      store.Close();
    }
    return journal.Path();
  };
  const std::string fallback = run(JournalFinding::None, true);
  // The fallback begins with the planted name less its last eight characters, followed by a dash.
  EXPECT_TRUE(fallback.starts_with(folder.Path(planted.substr(0, planted.size() - 8) + "-")))
      << fallback;
  struct stat status {};
  ASSERT_EQ(stat(fallback.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, kOwner);
  // The fallback belongs to the owner and is readable and writable by the owner alone.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  // The crashed run's change is offered at the next open and saved; the open after that finds
  // it in the file.
  run(JournalFinding::Offered, false);
  EXPECT_NE(folder.Read("log.xml").find("yamame"), std::string::npos);
  run(JournalFinding::None, false);
  // The planted file is never written and is still the only other name in the folder.
  EXPECT_EQ(folder.Read(planted), "the neighbour's");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{planted, "log.xml"}));
}

TEST_F(CrashJournalTest, ANameTakenAfterTheLookIsNeverWrittenAndTheRunKeepsNoJournal) {
  CrashJournal journal;
  RecordStore store("cdsFish", StoredEmptyStructure());
  store.SetJournal(&journal);
  OpenOn(store, folder.Path("log.xml"));
  EXPECT_EQ(journal.Examine(store), JournalFinding::None);
  // Created after Examine looked, so Start must refuse rather than write over it.
  folder.Write(OwnJournalName("log.xml"), "");
  EXPECT_FALSE(journal.Start());
  Session()[0](store);
  journal.Flush();
  // With no journal started, Flush writes nothing to the file found there.
  EXPECT_EQ(folder.Read(OwnJournalName("log.xml")), "");
  store.SetFileName("");
}

TEST_F(CrashJournalTest, WhenNoJournalCanBeKeptStartSaysSo) {
  const struct {
    const char* name;
    std::function<std::string()> prepare;  // gives the data file's path
  } cases[] = {
      {"a vanished folder", [&] { return folder.Path("gone/log.xml"); }},
      {"a thousand journals kept aside",
       [&] {
         folder.Write(OwnJournalName("log.xml"), "not a journal");  // to be kept aside
         // Every .kept- name up to 1000 is taken, so the unreadable file cannot be moved aside and
         // no journal can start.
         for (int n = 1; n <= 1000; ++n)
           folder.Write(OwnJournalName("log.xml") + ".kept-" + std::to_string(n), "");
         return folder.Path("log.xml");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.prepare();
    CrashJournal journal;
    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetJournal(&journal);
    OpenOn(store, path);
    journal.Examine(store);
    EXPECT_FALSE(journal.Start());
    Session()[0](store);
    // A run without a journal still flushes without failing.
    EXPECT_NO_THROW(journal.Flush());
    store.SetFileName("");
  }
}

TEST_F(CrashJournalTest, AQuestionLeftUnansweredLeavesTheJournalForTheNextOpen) {
  CrashAfter(2);
  const std::string before = JournalBytes();
  {
    CrashJournal journal;
    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetJournal(&journal);
    OpenOn(store, folder.Path("log.xml"));
    ASSERT_EQ(journal.Examine(store), JournalFinding::Offered);
    journal.Leave();
    // After Leave this run starts no journal of its own, which keeps the earlier one intact for
    // the next open.
    EXPECT_FALSE(journal.Start());
    Session()[0](store);
    journal.Flush();
    store.SetFileName("");
  }
  // Byte for byte, the journal is as the crash left it.
  EXPECT_EQ(JournalBytes(), before);
  CrashJournal journal;
  RecordStore store("cdsFish", StoredEmptyStructure());
  store.SetJournal(&journal);
  OpenOn(store, folder.Path("log.xml"));
  EXPECT_EQ(journal.Examine(store), JournalFinding::Offered);
  store.SetFileName("");
}

}  // namespace

namespace {

// Keeps every batch the store hands over, so the test can see which changes the store reports as
// the run's own.
struct RecordingJournal : StoreJournal {
  void Opened(std::string_view, std::uint64_t) override {}
  void Accepted(ChangeBatch batch) override { batches.push_back(std::move(batch)); }
  void Saved() override {}
  std::vector<ChangeBatch> batches;
};

TEST(StoreReplay, AnEntryPostedOnTheWayIsTheRunsOwnChangeAndTheReplayedOnesAreNot) {
  RecordingJournal journal;
  RecordStore store("cdsFish", CatchLogDocument(kRows));
  store.SetJournal(&journal);
  // An appended entry still being edited when the replay arrives.
  store.Append();
  store.SetFieldText("Name", "pending");
  // A replayed insert at 4, one past the pending row at 3, brings the count to five.
  store.ApplyAccepted({{ChangeKind::Insert, 4, EntryValues(7), {}}});
  EXPECT_EQ(store.EntryCount(), 5);
  ASSERT_EQ(journal.batches.size(), 1u);
  ASSERT_EQ(journal.batches[0].size(), 1u);
  // The pending entry is posted on the way and reported as the only change, at position 3. The
  // replayed insert is not reported, and the change log is left empty.
  EXPECT_EQ(journal.batches[0][0].position, 3u);
  EXPECT_EQ(journal.batches[0][0].values[2], std::optional<std::string>("pending"));
  EXPECT_EQ(store.ChangeLogCount(), 0);
}

}  // namespace
