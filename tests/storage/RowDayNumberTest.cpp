/*
 * Checks that RowDayNumber gives, for a row and field, the day number ParseShortDate gives for
 * that row's field text. Row 2 is the pending appended entry. It gives nullopt for an empty date,
 * a field that is not a date, and a row below 0 or past the last.
 */
#include <gtest/gtest.h>

#include "platform/JapaneseLocale.h"
#include "tests/storage/CatchLogFixture.h"

TEST(RowDayNumberTest, TheDayOfADateAsItsTextReadsIt) {
  RecordStore store{"cdsFish", StoredEmptyStructure()};
  store.Open();
  AddEntry(store, {.date = "2004/06/08", .name = "ayu"});
  AddEntry(store, {.date = "", .name = "iwana"});
  store.Append();
  store.SetFieldText("Date", "2005/01/02");  // the pending entry, shown in its place

  struct Case {
    int row;
    std::size_t field;
    std::optional<int> day;
  };
  const Case cases[] = {
      {0, 0, japanese_locale::ParseShortDate("2004/06/08")},
      {1, 0, std::nullopt},  // no date
      {2, 0, japanese_locale::ParseShortDate("2005/01/02")},
      {0, 2, std::nullopt},  // not a date field
      {3, 0, std::nullopt},  // no such row
      {-1, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store.RowDayNumber(c.row, c.field), c.day) << c.row << " " << c.field;
    const auto text = store.RowFieldText(c.row, c.field);
    // For the date field, the text read back agrees with the day number, including nullopt when
    // there is no text.
    if (c.field == 0) {
      EXPECT_EQ(c.day, text ? japanese_locale::ParseShortDate(*text) : std::nullopt) << c.row;
    }
  }
}
