#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/Failure.h"
#include "platform/StopRequest.h"
#include "storage/CatchFinder.h"
#include "storage/ConflictCopyTakeIn.h"
#include "storage/CrashJournal.h"
#include "storage/CsvImport.h"
#include "storage/CsvReader.h"
#include "storage/CsvWriter.h"
#include "storage/SeasonSummary.h"
#include "tests/storage/CatchLogFixture.h"

namespace {

// More entries than the work goes between two looks at the request.
constexpr int kEntries = 10000;

class StopRequestTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    RecordStore store("cdsFish", StoredEmptyStructure());
    OpenOn(store, folder_->Path("log.xml"));
    {
      const RecordStore::NoticeBatch batch(store);
      for (int i = 0; i < kEntries; ++i)
        AddEntry(store,
                 {"2006/07/01", "fine", "iwana" + std::to_string(i), "30cm", "pool", "", ""});
    }
    csv::WriteCsvFile(folder_->Path("log.csv"), csv::MakeCsv(store, csv::Encoding::Utf8).bytes);
    store.Close();
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  // A copy of the suite's log of its own, for a test that changes it.
  static std::string CopyOfLog(const std::string& name) {
    std::filesystem::copy_file(folder_->Path("log.xml"), folder_->Path(name));
    return folder_->Path(name);
  }

  StopRequestTest() { OpenOn(store, folder_->Path("log.xml")); }
  ~StopRequestTest() override {
    stop_request::Clear();
    store.SetFileName("");  // nothing of a test is saved
  }

  static TempFolder* folder_;
  RecordStore store{"cdsFish", StoredEmptyStructure()};
};

TempFolder* StopRequestTest::folder_ = nullptr;

TEST_F(StopRequestTest, EachLongPieceOfWorkEndsWhenTheRunIsAskedToEnd) {
  struct Case {
    const char* work;
    std::function<void(RecordStore&)> run;
  };
  // The fixture's store holds the log: the open and the copy read one of their own.
  const std::string log = CopyOfLog("other.xml");
  const std::string csvFile = folder_->Path("log.csv");
  const csv::CsvTable table = csv::ReadCsvFile(csvFile);
  const Case cases[] = {
      {"open",
       [&](RecordStore&) {
         RecordStore other("cdsFish", StoredEmptyStructure());
         OpenOn(other, log);
       }},
      {"export", [](RecordStore& s) { csv::MakeCsv(s, csv::Encoding::Utf8); }},
      {"import reading", [&](RecordStore&) { csv::ReadCsvFile(csvFile); }},
      {"import checking", [&](RecordStore& s) { csv::CheckImport(table, s); }},
      {"conflict copy comparing", [&](RecordStore& s) { EntriesMissingFrom(s, log); }},
      {"season summary", [](RecordStore& s) { SummarizeSeason(s, {}); }},
      {"find index", [](RecordStore& s) { CatchFinder().Follow(s); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.work);
    stop_request::Set();
    EXPECT_THROW(c.run(store), AbortFailure);
    stop_request::Clear();
    EXPECT_NO_THROW(c.run(store));
  }
}

TEST_F(StopRequestTest, TakingInACopyEndsKeepingWhatItAddedJournalled) {
  const std::string log = CopyOfLog("take.xml");
  std::vector<EntryValues> missing(kEntries, EntryValues(store.Fields().size()));
  for (EntryValues& entry : missing)
    entry[2] = "ugui";
  int added = 0;
  {
    CrashJournal journal;
    RecordStore taking("cdsFish", StoredEmptyStructure());
    taking.SetJournal(&journal);
    OpenOn(taking, log);
    journal.Examine(taking);
    ASSERT_TRUE(journal.Start());
    stop_request::Set();
    EXPECT_THROW(AddEntries(taking, journal, missing), AbortFailure);
    stop_request::Clear();
    added = taking.EntryCount() - kEntries;
    EXPECT_LT(added, kEntries);
    EXPECT_EQ(taking.ChangeLogCount(), 0);
    EXPECT_EQ(taking.State(), StoreState::Browsing);
    taking.SetFileName("");  // a crash: only the journal holds them
    taking.Close();
    taking.SetJournal(nullptr);
  }
  CrashJournal next;
  RecordStore reopened("cdsFish", StoredEmptyStructure());
  reopened.SetJournal(&next);
  OpenOn(reopened, log);
  ASSERT_EQ(next.Examine(reopened), JournalFinding::Offered);
  EXPECT_EQ(next.OfferedChanges(), static_cast<std::size_t>(added));
  reopened.SetFileName("");
}

TEST_F(StopRequestTest, TheSaveAfterTheRequestIsNeverCutShort) {
  // The end of the run saves after the request came: the save's reading of a file another
  // program changed meanwhile, and its merge, go on to the end.
  const std::string log = CopyOfLog("save.xml");
  RecordStore ours("cdsFish", StoredEmptyStructure());
  OpenOn(ours, log);
  AddEntry(ours, {"2006/07/02", "rain", "ayu", "20cm", "riffle", "", ""});
  {
    // Another program puts a file with one more entry in its place.
    const std::string theirs = CopyOfLog("theirs.xml");
    RecordStore other("cdsFish", StoredEmptyStructure());
    OpenOn(other, theirs);
    AddEntry(other, {"2006/07/03", "fine", "ugui", "10cm", "bank", "", ""});
    other.Close();
    std::filesystem::rename(theirs, log);
  }
  stop_request::Set();
  ours.Close();
  stop_request::Clear();
  ASSERT_TRUE(ours.LastMerge().has_value());
  RecordStore reopened("cdsFish", StoredEmptyStructure());
  OpenOn(reopened, log);
  EXPECT_EQ(reopened.EntryCount(), kEntries + 2);
}

TEST(NoticeBatch, TellsTheObserverOnceForAllTheChangesItHeld) {
  RecordStore store("cdsFish", StoredEmptyStructure());
  int told = 0;
  store.SetObserver([&] { ++told; });
  {
    const RecordStore::NoticeBatch outer(store);
    {
      const RecordStore::NoticeBatch inner(store);
      for (int i = 0; i < 3; ++i)
        AddEntry(store, AyuEntry());
    }
    EXPECT_EQ(told, 0);  // the outer batch still holds them
  }
  EXPECT_EQ(told, 1);
  { const RecordStore::NoticeBatch nothing(store); }
  EXPECT_EQ(told, 1);  // nothing changed: nothing to tell
  store.MoveCurrent(-1);
  EXPECT_EQ(told, 2);  // once the batches are gone, every change tells it again
}

}  // namespace
