/*
 * Holds a date split into year, month and day, with one part selected and the digits typed into it
 * so far. TypeDigit writes a month or day as soon as it is complete or nonzero, but a year only at
 * four digits or at FinishTyping. Select and Step call FinishTyping first, so half-typed year
 * digits are committed before the selection or the value moves. Every path that changes the year
 * or month ends in KeepDayInMonth.
 */
#include "controls/DatePartEditor.h"

#include <algorithm>
#include <cstdio>

namespace {

// A year typed with one or two digits falls in the hundred years from 1930.
constexpr int kTwoDigitYearStart = 1930;

// Wraps value + delta into first..last; adding `count` after % keeps a negative remainder in
// range. From month 1 with delta -1: (-1 % 12 + 12) % 12 = 11, giving 12.
int RunRound(int value, int delta, int first, int last) {
  const int count = last - first + 1;
  return first + ((value - first + delta) % count + count) % count;
}

std::string ZeroPadded(const std::string& digits, int width) {
  // Digits already as wide as `width` or wider come back unchanged.
  return std::string(std::max(0, width - static_cast<int>(digits.size())), '0') + digits;
}

}  // namespace

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

DatePartEditor::DatePartEditor(CivilDate date) {
  SetDate(date);
}

void DatePartEditor::SetDate(CivilDate date) {
  date_.year = std::clamp(date.year, kFirstYear, kLastYear);
  date_.month = std::clamp(date.month, 1, 12);
  // Only raised here; KeepDayInMonth lowers it to the month's last day.
  date_.day = std::max(date.day, 1);
  KeepDayInMonth();
  typed_.clear();
}

void DatePartEditor::Select(DatePart part) {
  FinishTyping();
  selected_ = part;
}

void DatePartEditor::SelectNext() {
  if (selected_ == DatePart::Year) {
    Select(DatePart::Month);
  } else {
    Select(DatePart::Day);
  }
}

void DatePartEditor::SelectPrevious() {
  if (selected_ == DatePart::Day) {
    Select(DatePart::Month);
  } else {
    Select(DatePart::Year);
  }
}

void DatePartEditor::TypeDigit(int digit) {
  typed_ += static_cast<char>('0' + digit);
  // `typed_` never grows past four digits, since a year clears it at four and a month or day at
  // two.
  const int value = std::stoi(typed_);
  switch (selected_) {
    case DatePart::Year:
      if (typed_.size() == 4) {
        date_.year = std::clamp(value, kFirstYear, kLastYear);
        KeepDayInMonth();
        typed_.clear();
      }
      return;
    case DatePart::Month:
    case DatePart::Day: {
      const int last = selected_ == DatePart::Month ? 12 : DaysInMonth(date_.year, date_.month);
      // A first digit that no second digit could follow within the range completes the part.
      const bool complete = typed_.size() == 2 || value * 10 > last;
      // A lone "0" is only the start of a number.
      if (value > 0 || complete) {
        (selected_ == DatePart::Month ? date_.month : date_.day) = std::clamp(value, 1, last);
        KeepDayInMonth();
      }
      if (complete) typed_.clear();
      return;
    }
  }
}

void DatePartEditor::Step(int delta) {
  FinishTyping();
  switch (selected_) {
    case DatePart::Year:
      date_.year = std::clamp(date_.year + delta, kFirstYear, kLastYear);
      break;
    case DatePart::Month:
      date_.month = RunRound(date_.month, delta, 1, 12);
      break;
    case DatePart::Day:
      date_.day = RunRound(date_.day, delta, 1, DaysInMonth(date_.year, date_.month));
      break;
  }
  KeepDayInMonth();
}

void DatePartEditor::FinishTyping() {
  if (selected_ == DatePart::Year && !typed_.empty()) {
    const int value = std::stoi(typed_);
    // Maps one or two digits into 1930..2029: 5 gives (5 - 1930) mod 100 = 75, so 2005; 29 gives
    // 2029; 30 gives 1930. Three or four digits stand as written, clamped to kFirstYear.
    const int year = typed_.size() <= 2
                         ? kTwoDigitYearStart + RunRound(value, -kTwoDigitYearStart, 0, 99)
                         : value;
    date_.year = std::clamp(year, kFirstYear, kLastYear);
    KeepDayInMonth();
  }
  typed_.clear();
}

std::string DatePartEditor::Text() const {
  char text[sizeof "yyyy/mm/dd"];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d", date_.year, date_.month, date_.day);
  std::string shown(text);
  // While typing, the part shows its digits padded with zeros: a typed year "5" shows as "0005".
  if (!typed_.empty()) {
    const int length = PartLength(selected_);
    shown.replace(PartStart(selected_), length, ZeroPadded(typed_, length));
  }
  return shown;
}

int DatePartEditor::PartStart(DatePart part) {
  switch (part) {
    case DatePart::Year:
      return 0;
    case DatePart::Month:
      return 5;
    case DatePart::Day:
      return 8;
  }
  // Reached only for a value outside the enumeration.
  return 0;
}

int DatePartEditor::PartLength(DatePart part) {
  return part == DatePart::Year ? 4 : 2;
}

void DatePartEditor::KeepDayInMonth() {
  date_.day = std::min(date_.day, DaysInMonth(date_.year, date_.month));
}
