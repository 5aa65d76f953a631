/*
 * Checks CatchFinder's word and date search over a RecordStore it follows. A fixture fills a store
 * with five catch entries, and each test passes Cp932 text and a DayRange to Find, then compares
 * the row numbers it returns. Every space-separated word must match inside a single field,
 * whatever its width, kana form or letter case. Find sees the store's entries only as they stood
 * at the last call to Follow, so Follow must be called again after edits. A second test runs each
 * shared fold case both as stored text and as typed text.
 */
#include <gtest/gtest.h>

#include "platform/JapaneseLocale.h"
#include "storage/CatchFinder.h"
#include "tests/storage/CatchLogFixture.h"
#include "tests/storage/FoldCases.h"

namespace {

// Turns a slash-separated date into the day number that DayRange bounds take.
int Day(const char* date) {
  return *japanese_locale::ParseShortDate(date);
}

class CatchFinderTest : public testing::Test {
 protected:
  CatchFinderTest() {
    store.Open();
    // Row 3 has no date, so any range with a bound leaves it out. Row 2's memo holds a line break,
    // which a word may not match across.
    const CatchEntry entries[] = {
        {"2024/04/01", Cp932("晴れ"), Cp932("イワナ"), "32cm", Cp932("奥只見"),
         Cp932("雪代の残る淵"), "iwana01.jpg"},
        {"2024/05/10", Cp932("曇り"), Cp932("ﾔﾏﾒ"), Cp932("２５ｃｍ"), Cp932("奥只見"), "", ""},
        {"2025/06/12", "fine", "Ayu", "21cm", "North Bank", Cp932("友釣り\r\n水温低め"),
         "AYU02.JPG"},
        {"", Cp932("雨"), Cp932("いわな"), "", Cp932("銀山平"), "", ""},
        {"2025/07/01", Cp932("晴れ"), Cp932("アユ"), Cp932("１尺"), Cp932("奥只見"), "", ""},
    };
    for (const CatchEntry& entry : entries)
      AddEntry(store, entry);
    // Follow reads the entries as they stand now; later edits stay unseen until it is called
    // again.
    finder.Follow(store);
  }

  std::vector<int> Find(const char* text, const DayRange& days = {}) {
    return finder.Find(Cp932(text), days);
  }

  RecordStore store{"cdsFish", StoredEmptyStructure()};
  CatchFinder finder;
};

}  // namespace

TEST_F(CatchFinderTest, FindsByEveryWidthKanaAndCase) {
  struct Case {
    const char* text;
    DayRange days;
    std::vector<int> rows;
  };
  // Expected rows are in ascending order. Rows dated exactly on a bound are included. Empty or
  // blank text with an unbounded range returns every row, undated ones included.
  const Case cases[] = {
      {"イワナ", {}, {0, 3}},       // katakana finds hiragana
      {"ｲﾜﾅ", {}, {0, 3}},          // half-width katakana
      {"やまめ", {}, {1}},          // hiragana finds half-width katakana
      {"25cm", {}, {1}},            // half-width finds full-width digits
      {"ＡＹＵ", {}, {2}},          // full-width capitals find a name
      {"ayu02", {}, {2}},           // picture name, case ignored
      {"north", {}, {2}},           // place
      {"FINE", {}, {2}},            // weather
      {"水温", {}, {2}},            // memo, second line
      {"尺", {}, {4}},              // size
      {"奥只見 イワナ", {}, {0}},   // every word, in any field
      {"奥只見　ヤマメ", {}, {1}},  // full-width space parts words too
      {"釣り水温", {}, {}},         // no match across a line break
      {"イワナ奥只見", {}, {}},     // nor across fields
      {"鯉", {}, {}},
      {"", {}, {0, 1, 2, 3, 4}},  // no words: everything in range
      {"  ", {}, {0, 1, 2, 3, 4}},
      {"", {Day("2024/05/10"), Day("2025/06/12")}, {1, 2}},  // bounds are inclusive
      {"", {Day("2025/01/01"), std::nullopt}, {2, 4}},       // open end
      {"", {std::nullopt, Day("2024/04/30")}, {0}},          // open start; undated left out
      {"イワナ", {Day("2024/01/01"), Day("2024/12/31")}, {0}},
      {"奥只見", {Day("2026/01/01"), std::nullopt}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(c.text, c.days), c.rows) << c.text;
  }
}

TEST_F(CatchFinderTest, FollowsTheStoreWhenItsEntriesChange) {
  // MoveCurrent is relative, so moving by minus the entry count lands on the first row from
  // wherever the cursor stands.
  store.MoveCurrent(-store.EntryCount());
  store.Edit();
  store.SetFieldText("Name", Cp932("ニジマス"));
  store.Post();
  store.AcceptAllChanges();
  finder.Follow(store);
  // Row 0 is now the renamed entry, so only row 3's hiragana iwana still matches the katakana
  // word.
  EXPECT_EQ(Find("にじます"), std::vector<int>{0});
  EXPECT_EQ(Find("イワナ"), std::vector<int>{3});

  // The cursor is still on row 0, so Delete removes it. The rows below shift up by one, which
  // moves the hiragana iwana from row 3 to row 2 and leaves four entries indexed.
  store.Delete();
  store.AcceptAllChanges();
  finder.Follow(store);
  EXPECT_EQ(Find("イワナ"), std::vector<int>{2});
  EXPECT_EQ(finder.IndexedEntries(), 4u);

  // A closed store gives no rows, not even for the empty text that otherwise returns every one.
  store.Close();
  finder.Follow(store);
  EXPECT_EQ(Find(""), std::vector<int>{});
}

// The stored form sits in a place field and the typed form in a memo, with a third unrelated
// entry. Each form must find rows 0 and 1 and never row 2, so the fold holds in both directions.
TEST(CatchFinderFoldTest, EachSharedFoldCaseIsFoundBothWays) {
  for (const FoldCase& c : kFoldCases) {
    RecordStore store{"cdsFish", StoredEmptyStructure()};
    store.Open();
    AddEntry(store, {.place = Cp932(c.stored)});
    AddEntry(store, {.memo = Cp932(c.typed)});
    AddEntry(store, {.name = Cp932("ほか")});
    CatchFinder finder;
    finder.Follow(store);
    EXPECT_EQ(finder.Find(Cp932(c.typed), {}), (std::vector<int>{0, 1})) << c.typed;
    EXPECT_EQ(finder.Find(Cp932(c.stored), {}), (std::vector<int>{0, 1})) << c.stored;
  }
}
