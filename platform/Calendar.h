#pragma once

#include <optional>

// Day numbers count days in the proleptic Gregorian calendar, 1 January of year 1 being day 1
// (30 December 1899 is day 693594). Years run from 1 to 9999.
struct CivilDate {
  int year = 0;
  int month = 0;
  int day = 0;
  bool operator==(const CivilDate&) const = default;
};

constexpr int kFirstDayNumber = 1;       // 0001-01-01
constexpr int kLastDayNumber = 3652059;  // 9999-12-31
constexpr int kDayNumberOf18991230 = 693594;

// Day numbers are counted inside from 1 March of year 0, so that the leap day ends each counted
// year; 1 January of year 1 is day 306 of that count.
constexpr int kDaysBeforeDayNumberOne = 305;
constexpr int kDaysPer400Years = 146097;

constexpr bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr bool IsValidCivilDate(const CivilDate& date) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 &&
         date.day >= 1 &&
         (date.day <= kDays[date.month - 1] ||
          (date.month == 2 && date.day == 29 && IsLeapYear(date.year)));
}

// nullopt when the date is not a valid date of years 1 to 9999. Inline, as every date of a
// data file being read comes through it.
constexpr std::optional<int> DayNumberFromCivil(const CivilDate& date) {
  if (!IsValidCivilDate(date)) return std::nullopt;
  // Unsigned, as every quantity is at least 0 once the year starts in March.
  const auto month = static_cast<unsigned>(date.month);
  const unsigned year = static_cast<unsigned>(date.year) - (month <= 2 ? 1 : 0);
  const unsigned era = year / 400;
  const unsigned yearOfEra = year - era * 400;
  const unsigned dayOfYear =
      (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + static_cast<unsigned>(date.day) - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return static_cast<int>(era * kDaysPer400Years + dayOfEra) - kDaysBeforeDayNumberOne;
}
// Requires kFirstDayNumber <= dayNumber <= kLastDayNumber.
CivilDate CivilFromDayNumber(int dayNumber);
