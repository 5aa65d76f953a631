/*
 * Tests SummarizeSeason over a store filled through the fixture's AddEntry: counts of catches and
 * of undated ones, fish and places grouped after width and kana are folded, a month list with no
 * gaps, and sizes that cannot be read listed with their row. A date range narrows every part of
 * the summary at once. Each shared fold case must make one fish and one place, named as first
 * written. BinSizes is checked to choose a round first bin and width that cover every size.
 */
#include <gtest/gtest.h>

#include "platform/JapaneseLocale.h"
#include "storage/SeasonSummary.h"
#include "tests/storage/CatchLogFixture.h"
#include "tests/storage/FoldCases.h"

namespace {

// Dereferences the parsed date without a check, so only dates that parse may be passed.
int Day(const char* date) {
  return *japanese_locale::ParseShortDate(date);
}

// A small season: sizes in every unit and width, sizes that cannot be read, names and places
// written in different widths, a month without catches and an undated catch.
class SeasonSummaryTest : public testing::Test {
 protected:
  // Entries are added in the order of the lines array, so a summary's row numbers are indices into
  // it: row 4 is the 大きめ line and row 7 the undated one.
  SeasonSummaryTest() {
    store.Open();
    struct Line {
      const char* date;
      const char* name;
      const char* size;
      const char* place;
    };
    const Line lines[] = {
        {"2024/04/01", "イワナ", "32cm", "奥只見"},
        {"2024/04/20", "ｲﾜﾅ", "１尺", "奥只見"},
        {"2024/04/28", "いわな", "280mm", "銀山平"},
        {"2024/06/02", "ヤマメ", "25センチ", "奥只見"},
        {"2024/06/03", "ヤマメ", "大きめ", "銀山平"},
        {"2024/06/04", "ヤマメ", "", "奥只見"},
        {"2025/05/05", "アユ", "２１．５ｃｍ", "North Bank"},
        {"", "アユ", "約20cm", ""},
    };
    for (const Line& line : lines) {
      AddEntry(store, {.date = line.date,
                       .name = Cp932(line.name),
                       .size = Cp932(line.size),
                       .place = Cp932(line.place)});
    }
  }

  // Built before the constructor body runs, which opens it before any entry is added.
  RecordStore store{"cdsFish", StoredEmptyStructure()};
};

}  // namespace

// イワナ keeps 32 because 280mm reads as 28 and one 尺 is under 32 cm. ヤマメ has three catches but only
// one read size, since 大きめ is unread and the empty size is skipped. The fourth place is the empty
// place of the undated catch.
TEST_F(SeasonSummaryTest, TheWholeLog) {
  const SeasonSummary summary = SummarizeSeason(store, {});
  EXPECT_EQ(summary.catches, 8);
  EXPECT_EQ(summary.undated, 1);

  ASSERT_EQ(summary.fish.size(), 3u);
  EXPECT_EQ(summary.fish[0].name, Cp932("イワナ"));  // three widths and kana, one fish
  EXPECT_EQ(summary.fish[0].count, 3);
  EXPECT_NEAR(*summary.fish[0].Largest(), 32, 1e-9);
  EXPECT_EQ(summary.fish[1].name, Cp932("ヤマメ"));
  EXPECT_EQ(summary.fish[1].count, 3);
  EXPECT_NEAR(*summary.fish[1].Largest(), 25, 1e-9);
  EXPECT_EQ(summary.fish[1].sizes.size(), 1u);
  EXPECT_EQ(summary.fish[2].name, Cp932("アユ"));
  EXPECT_EQ(summary.fish[2].count, 2);
  EXPECT_NEAR(*summary.fish[2].Largest(), 21.5, 1e-9);

  // The order of North Bank and the empty place is left unchecked.
  ASSERT_EQ(summary.places.size(), 4u);
  EXPECT_EQ(summary.places[0].name, Cp932("奥只見"));
  EXPECT_EQ(summary.places[0].count, 4);
  EXPECT_EQ(summary.places[1].name, Cp932("銀山平"));
  EXPECT_EQ(summary.places[1].count, 2);

  // Every month from April 2024 to May 2025, the empty ones included.
  ASSERT_EQ(summary.months.size(), 14u);
  // months[1] is May 2024, which has no catches but is still listed; June holds the three ヤマメ.
  EXPECT_EQ(summary.months[0].year, 2024);
  EXPECT_EQ(summary.months[0].month, 4);
  EXPECT_EQ(summary.months[0].count, 3);
  EXPECT_EQ(summary.months[1].count, 0);
  EXPECT_EQ(summary.months[2].count, 3);
  EXPECT_EQ(summary.months[13].year, 2025);
  EXPECT_EQ(summary.months[13].month, 5);
  EXPECT_EQ(summary.months[13].count, 1);

  // Unread sizes are listed, never guessed; an empty size is no size at all.
  ASSERT_EQ(summary.unreadSizes.size(), 2u);
  EXPECT_EQ(summary.unreadSizes[0].row, 4);
  EXPECT_EQ(summary.unreadSizes[0].size, Cp932("大きめ"));
  EXPECT_EQ(summary.unreadSizes[0].date, "2024/06/03");
  EXPECT_EQ(summary.unreadSizes[1].row, 7);
  EXPECT_EQ(summary.unreadSizes[1].size, Cp932("約20cm"));
}

// Both ends are inclusive: 04/20, 04/28, 06/02 and 06/03 give four catches. The undated catch
// falls outside any range, and only 大きめ of the unread sizes is inside.
TEST_F(SeasonSummaryTest, ADateRange) {
  const SeasonSummary summary = SummarizeSeason(store, {Day("2024/04/20"), Day("2024/06/03")});
  EXPECT_EQ(summary.catches, 4);
  EXPECT_EQ(summary.undated, 0);
  ASSERT_EQ(summary.fish.size(), 2u);
  EXPECT_EQ(summary.fish[0].count, 2);  // イワナ 2, ヤマメ 2: by name then
  EXPECT_EQ(summary.fish[1].count, 2);
  ASSERT_EQ(summary.months.size(), 3u);
  EXPECT_EQ(summary.months[0].count, 2);
  EXPECT_EQ(summary.months[2].count, 2);
  EXPECT_EQ(summary.unreadSizes.size(), 1u);

  // A range that starts after every catch leaves no months at all, not empty ones.
  EXPECT_EQ(SummarizeSeason(store, {Day("2030/01/01"), std::nullopt}).catches, 0);
  EXPECT_TRUE(SummarizeSeason(store, {Day("2030/01/01"), std::nullopt}).months.empty());
}

// Each case gets a fresh store, so no earlier spelling can join the group.
TEST(SeasonFoldTest, EachSharedFoldCaseIsOneFishAndOnePlace) {
  for (const FoldCase& c : kFoldCases) {
    RecordStore store{"cdsFish", StoredEmptyStructure()};
    store.Open();
    AddEntry(store, {.date = "2024/04/01", .name = Cp932(c.stored), .place = Cp932(c.stored)});
    AddEntry(store, {.date = "2024/04/02", .name = Cp932(c.typed), .place = Cp932(c.typed)});
    const SeasonSummary summary = SummarizeSeason(store, {});
    ASSERT_EQ(summary.fish.size(), 1u) << c.typed;
    EXPECT_EQ(summary.fish[0].count, 2);
    EXPECT_EQ(summary.fish[0].name, Cp932(c.stored));  // as first written
    ASSERT_EQ(summary.places.size(), 1u) << c.typed;
    EXPECT_EQ(summary.places[0].count, 2);
  }
}

// The first bin is a multiple of the width at or below the smallest size, and the last holds the
// largest. For {10, 70} at width 5, (70 - 10) / 5 = 12 gives 13 bins. For {1, 1000} at width 50
// from 0, 1000 / 50 = 20 gives 21 bins. An empty list gives zeros and no bins.
TEST(SizeBinsTest, BinsAreRoundAndCoverEverySize) {
  struct Case {
    std::vector<double> sizes;
    double firstBin, binWidth;
    std::vector<int> counts;
  };
  const Case cases[] = {
      {{}, 0, 0, {}},
      {{21.5}, 21, 1, {1}},
      {{20, 21.5, 21.9, 25}, 20, 1, {1, 2, 0, 0, 0, 1}},
      {{10, 70}, 10, 5, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {{1, 1000}, 0, 50, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    const SizeBins bins = BinSizes(c.sizes);
    EXPECT_EQ(bins.firstBin, c.firstBin);
    EXPECT_EQ(bins.binWidth, c.binWidth);
    EXPECT_EQ(bins.counts, c.counts);
  }
}
