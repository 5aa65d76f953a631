#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/CrashJournal.h"
#include "tests/storage/CatchLogFixture.h"

namespace {

// A catch log whose name leaves no room for ".<name>.journal" keeps its changes all the same,
// under a short hidden name, and is saved and tidied like any other.
TEST(LongNameTest, ACatchLogNamedUpToTheLimitIsJournalledAndSaved) {
  for (const std::size_t length : {246u, 247u, 255u}) {
    SCOPED_TRACE(length);
    TempFolder folder;
    const std::string name = std::string(length - 4, 'n') + ".xml";
    folder.Write(name, CatchLogDocument(""));
    CrashJournal journal;
    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetJournal(&journal);
    OpenOn(store, folder.Path(name));
    AddEntry(store, AyuEntry());
    journal.Flush();
    const std::vector<std::string> names = folder.Names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(names[0].starts_with(".") && names[0].ends_with(".journal")) << names[0];
    EXPECT_LE(names[0].size(), 255u);
    store.Close();
    EXPECT_NE(folder.Read(name).find("ayu"), std::string::npos);
    // The saved run's journal goes at the next open, which finds its change in the file.
    EXPECT_EQ(folder.Names(), names);
    OpenOn(store, folder.Path(name));
    EXPECT_EQ(journal.Examine(store), JournalFinding::None);
    store.SetFileName("");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{name});
  }
}

}  // namespace
