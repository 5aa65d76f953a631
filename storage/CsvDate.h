#pragma once

#include <string_view>

// The dates of a CSV file as spreadsheets and other tools write them: year, month and day, in
// that order, as 2005/06/12, 2005-06-12 (ISO 8601), 2005.6.12 or 2005年6月12日, with one- or
// two-digit month and day, blanks around, and a time of day after the date (ignored). The year
// must be written with four digits: 05/06/12 could be 2005, 1905 or the year 5, and 06/12/2005
// could be June or December, so neither is guessed.
namespace csv {

enum class DateFault {
  None,
  NotADate,
  ShortYear,  // year, month and day with a year of fewer than four digits
  YearLast,   // day and month (in some order) before a four-digit year
};

struct DateReading {
  DateFault fault = DateFault::NotADate;
  int day = 0;  // the day number (platform/Calendar.h) when there is no fault
};

// Reads a CP932 text that is not empty.
DateReading ReadDate(std::string_view text);

}  // namespace csv
