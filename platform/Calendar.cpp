/*
 * Turns a day number back into a year, month and day, reversing DayNumberFromCivil by counting
 * whole 400-year eras, then years, months and days from 1 March.
 */
#include "platform/Calendar.h"

CivilDate CivilFromDayNumber(int dayNumber) {
  // Unsigned arithmetic: day numbers start at 1, and the divisions by constants come cheaper.
  const unsigned days = static_cast<unsigned>(dayNumber + kDaysBeforeDayNumberOne);
  const unsigned era = days / kDaysPer400Years;
  const unsigned dayOfEra = days - era * kDaysPer400Years;
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthFromMarch = (5 * dayOfYear + 2) / 153;
  // Months count from March, so 10 and 11 are January and February of the next year: day 1 gives
  // count day 306, monthFromMarch 10, month 1, year 1.
  const unsigned month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  return {.year = static_cast<int>(era * 400 + yearOfEra + (month <= 2 ? 1 : 0)),
          .month = static_cast<int>(month),
          .day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1)};
}
