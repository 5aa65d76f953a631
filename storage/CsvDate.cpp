/*
 * Reads a date written year first. It trims blanks and reads a number. Then it takes either the
 * year mark, after which the month and day marks must follow, or one of '/', '-' or '.', which
 * must appear again between month and day. Whatever is left must be empty or a time of day. Only a
 * four-digit year with a month and day of up to two digits reaches DayNumberFromCivil; other
 * year-month-day shapes get ShortYear or YearLast so the caller can say why. Each helper consumes
 * from a string_view taken by reference, so a successful take moves the text on.
 */
#include "storage/CsvDate.h"

#include <optional>

#include "platform/Calendar.h"

namespace csv {
namespace {

constexpr std::string_view kYearMark = "\x94\x4E";   // 年
constexpr std::string_view kMonthMark = "\x8C\x8E";  // 月
constexpr std::string_view kDayMark = "\x93\xFA";    // 日

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
}

bool Take(std::string_view& text, std::string_view mark) {
  if (!text.starts_with(mark)) return false;
  text.remove_prefix(mark.size());
  return true;
}

struct Number {
  int value = 0;
  std::size_t digits = 0;
};

// Up to 9 digits, so that the value cannot overflow; more make no date part.
std::optional<Number> TakeNumber(std::string_view& text) {
  Number number;
  // A tenth digit gives nullopt; nine digits (at most 999999999) always fit in an int. "2005/"
  // gives value 2005, digits 4, and leaves "/".
  while (number.digits < text.size() && IsDigit(text[number.digits])) {
    if (number.digits == 9) return std::nullopt;
    number.value = number.value * 10 + (text[number.digits] - '0');
    ++number.digits;
  }
  if (number.digits == 0) return std::nullopt;
  text.remove_prefix(number.digits);
  return number;
}

bool TakeTwoDigits(std::string_view& text, int most) {
  const auto number = TakeNumber(text);
  // Exactly two digits are required: "5" fails and "05" passes. The text is consumed even on
  // failure, but every caller then returns false.
  return number && number->digits == 2 && number->value <= most;
}

// A time of day: 9:05, 09:05:30, 09:05:30.250, with an optional zone (Z, +09:00, +0900).
bool IsTimeOfDay(std::string_view text) {
  const auto hour = TakeNumber(text);
  // The hour takes one or two digits up to 24, so 9:05 passes as well as 09:05.
  if (!hour || hour->digits > 2 || hour->value > 24) return false;
  if (!Take(text, ":") || !TakeTwoDigits(text, 59)) return false;
  if (Take(text, ":")) {
    // Seconds may reach 60.
    if (!TakeTwoDigits(text, 60)) return false;
    if (Take(text, ".") || Take(text, ",")) {
      if (!TakeNumber(text)) return false;
    }
  }
  SkipBlanks(text);
  // A Z must end the text: "09:05Z" passes and "09:05Z+1" fails.
  if (Take(text, "Z") || text.empty()) return text.empty();
  if (!Take(text, "+") && !Take(text, "-")) return false;
  if (!TakeTwoDigits(text, 23)) return false;
  // The colon in a zone is optional, so +09:00 and +0900 both pass, and so does +09 alone.
  Take(text, ":");
  return text.empty() || (TakeTwoDigits(text, 59) && text.empty());
}

// What may follow the date: nothing, or a time of day after blanks or ISO's "T".
bool IsTimePart(std::string_view rest) {
  if (rest.empty()) return true;
  if (Take(rest, "T")) return IsTimeOfDay(rest);
  // "2005/06/12x" fails here, because the rest starts with neither T nor a blank.
  if (!IsBlank(rest.front())) return false;
  SkipBlanks(rest);
  return rest.empty() || IsTimeOfDay(rest);
}

}  // namespace

DateReading ReadDate(std::string_view text) {
  SkipBlanks(text);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  const DateReading notADate;
  const auto first = TakeNumber(text);
  if (!first) return notADate;
  std::string_view second, third;
  const bool kanji = Take(text, kYearMark);
  if (kanji) {
    second = kMonthMark;
    third = kDayMark;
  } else if (!text.empty() && (text.front() == '/' || text.front() == '-' || text.front() == '.')) {
    // The separator is kept, so "2005/06-12" fails at the second Take below.
    second = text.substr(0, 1);
    text.remove_prefix(1);
  } else {
    return notADate;
  }
  const auto middle = TakeNumber(text);
  if (!middle || !Take(text, second)) return notADate;
  const auto last = TakeNumber(text);
  if (!last || (kanji && !Take(text, third)) || !IsTimePart(text)) return notADate;
  // A month of more than two digits is no date in any shape.
  if (middle->digits > 2) return notADate;
  // "2005.6.12" gives {2005, 6, 12}. A nullopt from DayNumberFromCivil becomes NotADate.
  if (first->digits == 4 && last->digits <= 2) {
    const auto day = DayNumberFromCivil({first->value, middle->value, last->value});
    return day ? DateReading{DateFault::None, *day} : notADate;
  }
  // "05/06/12" has a two-digit first number and becomes ShortYear. "2005/06/123" matches no shape
  // and becomes NotADate.
  if (first->digits <= 3 && last->digits <= 2) return {DateFault::ShortYear, 0};
  // "12/06/2005" becomes YearLast. The kanji form is excluded, since its marks fix which number is
  // the year.
  if (first->digits <= 2 && last->digits == 4 && !kanji) return {DateFault::YearLast, 0};
  return notADate;
}

}  // namespace csv
