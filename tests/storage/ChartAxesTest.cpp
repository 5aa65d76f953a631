/*
 * Checks the chart axis helpers. CountAxisFor picks a round top and step for a count axis.
 * LabelledMonths and LabelledBars choose which positions carry a label, and every month case
 * asserts that no more than kMostAxisLabels are chosen.
 */
#include <gtest/gtest.h>

#include "storage/ChartAxes.h"

namespace {

// Every month from year/month, `count` of them.
std::vector<SeasonSummary::Month> Months(int year, int month, int count) {
  std::vector<SeasonSummary::Month> months;
  // Months are counted as year times twelve plus the zero-based month, so stepping the key rolls
  // December into January. Year 1, month 12 is key 23, and key 24 divides back into year 2, month
  // 1.
  for (int key = year * 12 + month - 1; count-- > 0; ++key)
    months.push_back({.year = key / 12, .month = key % 12 + 1});
  return months;
}

}  // namespace

TEST(ChartAxesTest, CountTicksAreWholeRoundNumbers) {
  struct Case {
    int highest;
    int top, step;
  };
  // Steps in the cases run 1, 2, 5, 10, 20, 500, and the top is the highest count rounded up to a
  // multiple of the step. For example, 1234 takes step 500 and top 1500. Zero still gets a top of
  // 1.
  const Case cases[] = {
      {0, 1, 1},   {1, 1, 1},   {3, 3, 1},   {5, 5, 1},    {6, 6, 2},     {7, 8, 2},
      {10, 10, 2}, {11, 15, 5}, {23, 25, 5}, {26, 30, 10}, {98, 100, 20}, {1234, 1500, 500},
  };
  for (const Case& c : cases) {
    const CountAxis axis = CountAxisFor(c.highest);
    EXPECT_EQ(axis.top, c.top) << c.highest;
    EXPECT_EQ(axis.step, c.step) << c.highest;
  }
}

TEST(ChartAxesTest, MonthLabelsStayFewAtAnySpan) {
  struct Case {
    int year, month, count;
    std::vector<std::size_t> labelled;
  };
  // A month is labelled when its place counted from January is a multiple of the interval. In the
  // 42-month case, index 3 is the first July. Every third month there would give 14 labels, too
  // many, so the interval widens to six. The long spans go over to whole years: one for ten years,
  // five for thirty.
  const Case cases[] = {
      {2024, 1, 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},  // a year: every month
      {2024, 4, 3, {0, 1, 2}},
      {2023, 6, 14, {1, 3, 5, 7, 9, 11, 13}},         // every other month from January
      {2021, 4, 42, {3, 9, 15, 21, 27, 33, 39}},      // every third would make 14: every sixth
      {2021, 4, 48, {3, 9, 15, 21, 27, 33, 39, 45}},  // four years: January and July
      {2000, 1, 120, {0, 12, 24, 36, 48, 60, 72, 84, 96, 108}},  // ten years: each January
      {2000, 1, 360, {0, 60, 120, 180, 240, 300}},               // thirty years: every fifth
      {2024, 4, 0, {}},
  };
  for (const Case& c : cases) {
    const auto labelled = LabelledMonths(Months(c.year, c.month, c.count));
    EXPECT_EQ(labelled, c.labelled) << c.year << "/" << c.month << " " << c.count;
    EXPECT_LE(labelled.size(), kMostAxisLabels);
  }
}

// Bars keep the same cap: 12 bars are all labelled, 13 take every second and 30 take every fifth.
TEST(ChartAxesTest, BarLabelsStayFew) {
  EXPECT_EQ(LabelledBars(5), (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(LabelledBars(12).size(), 12u);
  EXPECT_EQ(LabelledBars(13), (std::vector<std::size_t>{0, 2, 4, 6, 8, 10, 12}));
  EXPECT_EQ(LabelledBars(30), (std::vector<std::size_t>{0, 5, 10, 15, 20, 25}));
  EXPECT_TRUE(LabelledBars(0).empty());
}
