#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/FileCalls.h"
#include "storage/ContentHash.h"
#include "storage/CrashJournal.h"
#include "storage/JournalFormat.h"
#include "storage/StoreJournal.h"
#include "storage/XmlPacket.h"
#include "tests/storage/CatchLogFixture.h"
#include "tests/support/FailureText.h"

namespace {

constexpr uid_t kNeighbour = 4321;

std::string LogOf(const std::vector<std::string>& names) {
  std::string rows;
  for (const std::string& name : names)
    rows += "<ROW Date=\"20050612\" Name=\"" + name + "\"/>";
  return CatchLogDocument(rows);
}

std::vector<std::string> NamesIn(std::string_view bytes) {
  const TableContent content = ReadXmlPacket(bytes);
  const EntryLayout layout(content.fields);
  std::vector<std::string> names;
  for (const std::uint32_t v : content.order)
    names.emplace_back(layout.Value(content.versions[v].entry, 2).value_or(""));
  return names;
}

void AddNamed(RecordStore& store, const std::string& name) {
  store.Append();
  store.SetFieldText("Date", "2005/06/12");
  store.SetFieldText("Name", name);
  store.Post();
  store.AcceptAllChanges();
}

std::string Refused(const std::string& path, const char* why) {
  return Cp932("データファイル ") + path + Cp932(why);
}

// A journal that lets a test act at the moment each save is about to write.
class SavingHook final : public StoreJournal {
 public:
  explicit SavingHook(std::function<void()> atSave) : atSave_(std::move(atSave)) {}
  void Opened(std::string_view, std::uint64_t) override {}
  void Accepted(ChangeBatch) override {}
  void Saving(std::string_view) override { atSave_(); }
  void Saved() override {}

 private:
  std::function<void()> atSave_;
};

// Another program renames a new catch log over the path, as a sync tool does.
void ReplaceWith(const TempFolder& folder, const std::vector<std::string>& names) {
  folder.Write("incoming", LogOf(names));
  std::rename(folder.Path("incoming").c_str(), folder.Path("log.xml").c_str());
}

// A file replaced between the merge's read and its rename is read and merged into again;
// one that keeps being replaced is left as it is, and this run's catch log goes to the rescue.
TEST(SavePathTest, AFileReplacedWhileTheSaveRunsIsMergedAgainOrLeftForTheRescue) {
  struct Case {
    int replacements;  // at the first saves' moment of writing
    bool saved;
  };
  for (const Case& c : {Case{1, true}, Case{3, true}, Case{1000, false}}) {
    SCOPED_TRACE(c.replacements);
    TempFolder folder;
    folder.Write("log.xml", LogOf({"A"}));
    int version = 0;
    SavingHook hook([&] {
      if (version < c.replacements) ReplaceWith(folder, {"A", "X" + std::to_string(++version)});
    });
    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetJournal(&hook);
    OpenOn(store, folder.Path("log.xml"));
    AddNamed(store, "D");
    const std::string last = "X" + std::to_string(c.replacements);
    if (c.saved) {
      store.Close();
      EXPECT_EQ(NamesIn(folder.Read("log.xml")), (std::vector<std::string>{"A", last, "D"}));
      ASSERT_TRUE(store.LastMerge().has_value());
      EXPECT_EQ(store.LastMerge()->merged, 1);
    } else {
      EXPECT_EQ(FailureText([&] { store.Close(); }),
                Refused(folder.Path("log.xml"),
                        " はほかのプログラムによって変更され続けていたため, 上書きしませんでした"));
      EXPECT_EQ(NamesIn(folder.Read("log.xml")),
                (std::vector<std::string>{"A", "X" + std::to_string(version)}));
      ASSERT_TRUE(store.UnsavedPacket().has_value());
      EXPECT_EQ(NamesIn(store.UnsavedPacket()->View()), (std::vector<std::string>{"A", "D"}));
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"log.xml"});
  }
}

// Another program's rename in the moment between the save's last look at the path and its
// taking the file's place.
class RenameInTheGap final : public files::FileCalls {
 public:
  explicit RenameInTheGap(std::function<void()> rename) : rename_(std::move(rename)) {}
  int Rename(const char* from, const char* to) override {
    if (rename_) std::exchange(rename_, {})();
    return FileCalls::Rename(from, to);
  }
  int Exchange(const char* first, const char* second) override {
    if (rename_) std::exchange(rename_, {})();
    return FileCalls::Exchange(first, second);
  }

 private:
  std::function<void()> rename_;
};

// The version renamed in goes back to its place and is merged into, never overwritten, both
// when the run's file was the one opened and when the save was already a merge.
TEST(SavePathTest, AFileRenamedInTheSavesLastMomentIsMergedIntoNotOverwritten) {
  for (const bool mergedBefore : {false, true}) {
    SCOPED_TRACE(mergedBefore);
    TempFolder folder;
    folder.Write("log.xml", LogOf({"A"}));
    RecordStore store("cdsFish", StoredEmptyStructure());
    OpenOn(store, folder.Path("log.xml"));
    AddNamed(store, "D");
    if (mergedBefore) ReplaceWith(folder, {"A", "X"});
    RenameInTheGap calls([&] { ReplaceWith(folder, {"A", "X", "Y"}); });
    files::UseFileCalls(&calls);
    store.Close();
    files::UseFileCalls(nullptr);
    EXPECT_EQ(NamesIn(folder.Read("log.xml")), (std::vector<std::string>{"A", "X", "Y", "D"}));
    ASSERT_TRUE(store.LastMerge().has_value());
    EXPECT_EQ(store.LastMerge()->merged, 1);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"log.xml"});
  }
}

// A link put at the path during the run is never written through, wherever it leads; a link
// that stood there at the open is the user's own, and is.
TEST(SavePathTest, ALinkPutInTheCatchLogsPlaceIsNeverWrittenThrough) {
  struct Case {
    const char* what;
    std::function<void(const TempFolder&)> target;  // makes what the link leads to
  };
  const std::vector<Case> cases = {
      {"empty", [](const TempFolder& f) { f.Write("elsewhere.xml", ""); }},
      {"missing", [](const TempFolder&) {}},
      {"another catch log", [](const TempFolder& f) { f.Write("elsewhere.xml", LogOf({"Z"})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    folder.Write("log.xml", LogOf({"A"}));
    RecordStore store("cdsFish", StoredEmptyStructure());
    OpenOn(store, folder.Path("log.xml"));
    AddNamed(store, "D");
    c.target(folder);
    const std::string before = folder.Read("elsewhere.xml");
    ASSERT_EQ(unlink(folder.Path("log.xml").c_str()), 0);
    ASSERT_EQ(symlink(folder.Path("elsewhere.xml").c_str(), folder.Path("log.xml").c_str()), 0);
    EXPECT_EQ(FailureText([&] { store.Close(); }),
              Refused(folder.Path("log.xml"),
                      " はほかのプログラムによってリンクに置き換えられていたため, "
                      "上書きしませんでした"));
    EXPECT_EQ(folder.Read("elsewhere.xml"), before);
    ASSERT_TRUE(store.UnsavedPacket().has_value());
    EXPECT_EQ(NamesIn(store.UnsavedPacket()->View()), (std::vector<std::string>{"A", "D"}));
  }
  TempFolder folder;
  folder.Write("real.xml", LogOf({"A"}));
  ASSERT_EQ(symlink("real.xml", folder.Path("log.xml").c_str()), 0);
  RecordStore store("cdsFish", StoredEmptyStructure());
  OpenOn(store, folder.Path("log.xml"));
  AddNamed(store, "D");
  store.Close();
  EXPECT_EQ(NamesIn(folder.Read("real.xml")), (std::vector<std::string>{"A", "D"}));
}

// A folder that stood at the path from the open is no file changed by another program: the
// save cannot make the file, and says so; one that came later is what the merge reports.
TEST(SavePathTest, AFolderAtThePathFromTheOpenCannotBeMadeIntoTheFile) {
  for (const bool fromTheOpen : {true, false}) {
    SCOPED_TRACE(fromTheOpen);
    TempFolder folder;
    const std::string path = folder.Path("log.xml");
    if (fromTheOpen) mkdir(path.c_str(), 0700);
    RecordStore store("cdsFish", StoredEmptyStructure());
    OpenOn(store, path);
    AddNamed(store, "D");
    if (!fromTheOpen) mkdir(path.c_str(), 0700);
    EXPECT_EQ(FailureText([&] { store.Close(); }),
              fromTheOpen ? Cp932("ファイル ") + path + Cp932(" を作成できません")
                          : Refused(path,
                                    " はほかのプログラムによって読めない内容に変えられて"
                                    "いたため, 上書きしませんでした"));
    ASSERT_TRUE(store.UnsavedPacket().has_value());
    EXPECT_EQ(NamesIn(store.UnsavedPacket()->View()), std::vector<std::string>{"D"});
  }
}

// A merge into a file that another user put in place of the user's saves the user's catch log
// with the user's own mode and owner, never the other file's.
TEST(SavePathTest, AMergeKeepsTheModeAndOwnerOfTheUsersOwnFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
  TempFolder folder;
  folder.Write("log.xml", LogOf({"A"}));
  ASSERT_EQ(chmod(folder.Path("log.xml").c_str(), 0600), 0);
  RecordStore store("cdsFish", StoredEmptyStructure());
  OpenOn(store, folder.Path("log.xml"));
  AddNamed(store, "D");
  ReplaceWith(folder, {"A", "N"});
  ASSERT_EQ(chown(folder.Path("log.xml").c_str(), kNeighbour, kNeighbour), 0);
  ASSERT_EQ(chmod(folder.Path("log.xml").c_str(), 0666), 0);
  store.Close();
  EXPECT_EQ(NamesIn(folder.Read("log.xml")), (std::vector<std::string>{"A", "N", "D"}));
  struct stat status {};
  ASSERT_EQ(stat(folder.Path("log.xml").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(status.st_uid, 0u);
}

// A copy into a hard-linked catch log that a crash stopped is finished at the next open only
// when the user's journal names its very bytes as the save that was under way, and only over
// what the copy started from: a save through the other name since keeps its content, and the
// leftover goes (the journal gives back what that content lacks).
TEST(SavePathTest, AnInterruptedCopyIsFinishedOnlyWithTheBytesTheJournalNames) {
  const std::string saved = LogOf({"A", "D"});
  const std::string later = LogOf({"A", "L"});
  struct Case {
    const char* what;
    std::string copying;  // the leftover's bytes
    bool journal;         // the journal's last record names `saved`
    bool neighbours;      // the leftover is another user's
    bool finished;
    bool savedSince = false;  // a save through the other name wrote `later` in place
  };
  const bool root = geteuid() == 0;
  const std::vector<Case> cases = {
      {"the save under way", saved, true, false, true},
      {"no journal", saved, false, false, false},
      {"other bytes", LogOf({"N"}), true, false, false},
      {"a neighbour's file", saved, true, true, false},
      {"a save through the other name since", saved, true, false, false, true},
  };
  for (const Case& c : cases) {
    if (c.neighbours && !root) continue;
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string before = LogOf({"A"});
    folder.Write("log.xml", before);
    ASSERT_EQ(link(folder.Path("log.xml").c_str(), folder.Path("twin.xml").c_str()), 0);
    if (c.journal) {
      std::string journal =
          JournalHeader({.exists = true, .size = before.size(), .hash = ContentHash(before)});
      AppendSavedRecord(journal, SavedResultOf(saved));
      folder.Write(".log.xml.journal", journal);
    }
    folder.Write(".log.xml.copying-Q1w2E3", c.copying);
    if (c.neighbours) {
      ASSERT_EQ(chown(folder.Path(".log.xml.copying-Q1w2E3").c_str(), kNeighbour, kNeighbour), 0);
    }
    if (c.savedSince) {
      std::ofstream(folder.Path("twin.xml"), std::ios::binary | std::ios::trunc) << later;
    }
    RecordStore store("cdsFish", StoredEmptyStructure());
    OpenOn(store, folder.Path("log.xml"));
    EXPECT_EQ(store.EntryCount(), c.finished || c.savedSince ? 2 : 1);
    EXPECT_EQ(folder.Read("twin.xml"), c.finished ? saved : c.savedSince ? later : before);
    EXPECT_EQ(access(folder.Path(".log.xml.copying-Q1w2E3").c_str(), F_OK) == 0,
              !c.finished && !c.savedSince);
  }
}

}  // namespace
