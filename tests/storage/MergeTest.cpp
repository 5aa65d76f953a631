/*
 * Checks how closing a RecordStore merges this run's accepted changes into a data file that
 * another program changed while the run had it open, in both XML and binary form. Each case writes
 * A B C and opens it, makes one change to B or adds D, and writes the other program's version. It
 * then closes and compares the saved names, the file format, and the merged and notApplied counts
 * from LastMerge. Further tests cover matching among equal entries, an unchanged or only touched
 * file, an unreadable file and a removed one.
 */
#include <sys/stat.h>
#include <sys/time.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Failure.h"
#include "storage/BinaryPacket.h"
#include "storage/XmlPacket.h"
#include "tests/storage/CatchLogFixture.h"
#include "tests/support/FailureText.h"

namespace {

// Their integer values go into the trace text of each case.
enum class Own { Add, Update, Delete };
enum class Other { Unchanged, Changed, Deleted };

// Every entry gets the same Date, and the rows keep the order of names.
std::string Rows(const std::vector<std::string>& names) {
  std::string rows;
  for (const auto& name : names)
    rows += "<ROW Date=\"20050612\" Name=\"" + name + "\"/>";
  return rows;
}

// The data file in the form its name asks for.
std::string FileBytes(const std::string& name, const std::vector<std::string>& entries) {
  const std::string document = CatchLogDocument(Rows(entries));
  if (name.ends_with(".xml")) return document;
  // A name not ending in ".xml" gets the binary form, made from the same XML document, so both
  // forms hold the same entries.
  return std::string(WriteBinaryPacket(ReadXmlPacket(document))->View());
}

std::vector<std::string> NamesIn(const std::string& bytes) {
  // The reader is chosen by content rather than by name, so a saved file's actual format is what
  // gets read.
  const TableContent content =
      IsBinaryPacket(bytes) ? ReadBinaryPacket(bytes) : ReadXmlPacket(bytes);
  const EntryLayout layout(content.fields);
  std::vector<std::string> names;
  for (const std::uint32_t v : content.order)
    names.emplace_back(layout.Value(content.versions[v].entry, 2).value_or(""));
  return names;
}

struct MergeCase {
  Own own;
  Other other;
  // The names expected in the saved file, in order.
  std::vector<std::string> saved;
  int merged;
  int notApplied;
};

// The run opens A B C and adds D, updates B to "b-own" or deletes B; meanwhile another
// program adds X at the end and leaves B alone, changes it to "b-other" or deletes it.
const MergeCase kCases[] = {
    {Own::Add, Other::Unchanged, {"A", "B", "C", "X", "D"}, 1, 0},
    {Own::Add, Other::Changed, {"A", "b-other", "C", "X", "D"}, 1, 0},
    {Own::Add, Other::Deleted, {"A", "C", "X", "D"}, 1, 0},
    {Own::Update, Other::Unchanged, {"A", "b-own", "C", "X"}, 1, 0},
    {Own::Update, Other::Changed, {"A", "b-other", "C", "X", "b-own"}, 0, 1},
    {Own::Update, Other::Deleted, {"A", "C", "X", "b-own"}, 0, 1},
    {Own::Delete, Other::Unchanged, {"A", "C", "X"}, 1, 0},
    {Own::Delete, Other::Changed, {"A", "b-other", "C", "X"}, 0, 1},
    {Own::Delete, Other::Deleted, {"A", "C", "X"}, 0, 1},
};

std::vector<std::string> OtherSide(Other other) {
  switch (other) {
    case Other::Unchanged:
      return {"A", "B", "C", "X"};
    case Other::Changed:
      return {"A", "b-other", "C", "X"};
    case Other::Deleted:
      return {"A", "C", "X"};
  }
  return {};
}

void MakeOwnChange(RecordStore& store, Own own) {
  // Row 1 is B, the second of A B C.
  store.MoveCurrent(1);  // B
  switch (own) {
    case Own::Add:
      store.Append();
      store.SetFieldText("Date", "2005/06/12");
      store.SetFieldText("Name", "D");
      break;
    case Own::Update:
      store.Edit();
      store.SetFieldText("Name", "b-own");
      break;
    case Own::Delete:
      store.Delete();
      // A delete needs no Post, so it is accepted at once and the function returns.
      store.AcceptAllChanges();
      return;
  }
  store.Post();
  store.AcceptAllChanges();
}

// The other program writes the XML file in place and renames a new binary file over the old.
void WriteAsOtherProgram(const TempFolder& folder, const std::string& name,
                         const std::string& bytes) {
  // The XML cases keep the file's inode, while the binary cases replace it with a new file.
  if (name.ends_with(".xml")) return folder.Write(name, bytes);
  folder.Write("other.tmp", bytes);
  std::rename(folder.Path("other.tmp").c_str(), folder.Path(name).c_str());
}

TEST(MergeTest, ThisRunsChangesAreMadeOnWhatTheOtherProgramLeft) {
  for (const char* name : {"log.xml", "log.dat"}) {
    for (const MergeCase& c : kCases) {
      SCOPED_TRACE(std::string(name) + " own " + std::to_string(static_cast<int>(c.own)) +
                   " other " + std::to_string(static_cast<int>(c.other)));
      TempFolder folder;
      folder.Write(name, FileBytes(name, {"A", "B", "C"}));
      RecordStore store("cdsFish", StoredEmptyStructure());
      OpenOn(store, folder.Path(name));
      MakeOwnChange(store, c.own);
      // The other version is written after the open and before Close, which is what forces the
      // merge.
      WriteAsOtherProgram(folder, name, FileBytes(name, OtherSide(c.other)));
      store.Close();
      const std::string saved = folder.Read(name);
      EXPECT_EQ(NamesIn(saved), c.saved);
      // The saved form follows the name: binary for log.dat, XML for log.xml.
      EXPECT_EQ(IsBinaryPacket(saved), !std::string(name).ends_with(".xml"));
      ASSERT_TRUE(store.LastMerge().has_value());
      EXPECT_EQ(store.LastMerge()->merged, c.merged);
      EXPECT_EQ(store.LastMerge()->notApplied, c.notApplied);
      // No temporary file or journal may remain after Close.
      EXPECT_EQ(folder.Names(), std::vector<std::string>{name});
    }
  }
}

TEST(MergeTest, AnUpdateGoesToTheFirstEqualEntryNotYetUsed) {
  TempFolder folder;
  folder.Write("log.xml", FileBytes("log.xml", {"A", "A", "B"}));
  RecordStore store("cdsFish", StoredEmptyStructure());
  OpenOn(store, folder.Path("log.xml"));
  // Rows 0 and 1, both "A", become a1 and a2. The other file moves them to the end as B A A. Each
  // update goes to the first "A" not yet used, giving B a1 a2 with 2 merged.
  for (const char* name : {"a1", "a2"}) {
    store.Edit();
    store.SetFieldText("Name", name);
    store.Post();
    store.AcceptAllChanges();
    store.MoveCurrent(1);
  }
  folder.Write("log.xml", FileBytes("log.xml", {"B", "A", "A"}));
  store.Close();
  EXPECT_EQ(NamesIn(folder.Read("log.xml")), (std::vector<std::string>{"B", "a1", "a2"}));
  EXPECT_EQ(store.LastMerge()->merged, 2);
}

// A copy with the very bytes renamed over it is the same catch log; a file whose time alone
// changed may have been rewritten in place, and is merged, which gives the same entries.
TEST(MergeTest, AFilePutBackAsItWasOrOnlyTouchedIsSavedWithoutAMerge) {
  for (const bool renamed : {true, false}) {
    SCOPED_TRACE(renamed ? "renamed" : "touched");
    TempFolder folder;
    const std::string opened = FileBytes("log.xml", {"A", "B"});
    folder.Write("log.xml", opened);
    RecordStore store("cdsFish", StoredEmptyStructure());
    OpenOn(store, folder.Path("log.xml"));
    MakeOwnChange(store, Own::Update);
    if (renamed) {
      folder.Write("copy", opened);
      std::rename(folder.Path("copy").c_str(), folder.Path("log.xml").c_str());
    } else {
      // Only the modification and access times change, to a fixed later second; the contents stay
      // as they were opened.
      const timeval later[2] = {{2000000000, 0}, {2000000000, 0}};
      utimes(folder.Path("log.xml").c_str(), later);
    }
    store.Close();
    EXPECT_FALSE(store.LastMerge().has_value());
    EXPECT_EQ(NamesIn(folder.Read("log.xml")), (std::vector<std::string>{"A", "b-own"}));
  }
}

TEST(MergeTest, AFileThatCannotBeReadIsLeftAloneAndTheRunsCatchLogKeptForTheRescue) {
  TempFolder folder;
  folder.Write("log.xml", FileBytes("log.xml", {"A", "B"}));
  RecordStore store("cdsFish", StoredEmptyStructure());
  OpenOn(store, folder.Path("log.xml"));
  MakeOwnChange(store, Own::Add);
  folder.Write("log.xml", "not a catch log");
  // Close reports a failure that names the path, and leaves the file as the other program wrote
  // it.
  EXPECT_EQ(FailureText([&] { store.Close(); }),
            Cp932("データファイル ") + folder.Path("log.xml") +
                Cp932(" はほかのプログラムによって読めない内容に変えられていたため, "
                      "上書きしませんでした"));
  EXPECT_EQ(folder.Read("log.xml"), "not a catch log");
  // This run's own catch log, A B with D added, is kept in memory as the unsaved packet.
  ASSERT_TRUE(store.UnsavedPacket().has_value());
  EXPECT_EQ(NamesIn(std::string(store.UnsavedPacket()->View())),
            (std::vector<std::string>{"A", "B", "D"}));
}

TEST(MergeTest, AFileRemovedMeanwhileGetsThisRunsEntriesOnly) {
  TempFolder folder;
  folder.Write("log.xml", FileBytes("log.xml", {"A", "B", "C"}));
  RecordStore store("cdsFish", StoredEmptyStructure());
  OpenOn(store, folder.Path("log.xml"));
  MakeOwnChange(store, Own::Update);
  std::remove(folder.Path("log.xml").c_str());
  store.Close();
  // With the file gone, A and C are gone too; the update finds no B, so only b-own is written and
  // it counts as not applied.
  EXPECT_EQ(NamesIn(folder.Read("log.xml")), std::vector<std::string>{"b-own"});
  EXPECT_EQ(store.LastMerge()->notApplied, 1);
}

}  // namespace
