#pragma once

#include <string>

#include "platform/Calendar.h"

enum class DatePart { Year, Month, Day };

// A date edited one part at a time, as a date picker does: one part is selected; digits typed
// into it replace its value (a second digit completes a month or a day, a fourth a year) and
// the selection stays on it; the arrows step it by one. Every value is kept valid: a typed
// number outside the part's range becomes the nearest value in it, and a day the month does
// not have becomes the month's last day.
class DatePartEditor {
 public:
  static constexpr int kFirstYear = 100;
  static constexpr int kLastYear = 9999;

  explicit DatePartEditor(CivilDate date);

  // The date as held: year digits still being typed are not part of it yet.
  CivilDate Date() const { return date_; }
  // Replaces the date (kept within the years the editor holds) and drops any typing.
  void SetDate(CivilDate date);

  DatePart Selected() const { return selected_; }
  void Select(DatePart part);
  void SelectNext();
  void SelectPrevious();

  void TypeDigit(int digit);
  // Steps the selected part by `delta`; the day and the month run round within their range,
  // the year stops at the first and last year.
  void Step(int delta);
  // Ends the typing of the selected part. One or two year digits name a year of 1930 to 2029,
  // three a year as written.
  void FinishTyping();

  // "yyyy/mm/dd", the selected part showing the digits typed into it so far.
  std::string Text() const;
  // Where a part stands in Text(): its first character and its length.
  static int PartStart(DatePart part);
  static int PartLength(DatePart part);

 private:
  void KeepDayInMonth();

  CivilDate date_;
  DatePart selected_ = DatePart::Year;
  std::string typed_;
};

int DaysInMonth(int year, int month);
