/*
 * Formats day numbers as "yyyy/mm/dd" and parses that form back, with both directions going
 * through the calendar conversions. Parsing trims blanks at both ends and takes 1 to 4, then 1 to
 * 2, then 1 to 2 digits, each field after the first following a single slash. It hands the three
 * numbers to DayNumberFromCivil and returns its optional as it is.
 */
#include "platform/JapaneseLocale.h"

#include "platform/Calendar.h"

namespace japanese_locale {
namespace {

constexpr bool IsBlank(char c) {
  // Every byte from 0x00 to 0x20 counts as blank: control characters and the space.
  return static_cast<unsigned char>(c) <= 0x20;
}
constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Takes 1 to `maxDigits` decimal digits from the front of `text`.
std::optional<int> TakeNumber(std::string_view& text, std::size_t maxDigits) {
  std::size_t length = 0;
  int value = 0;
  // The digit limit lets short fields such as "2024/1/5" through. It also stops a long run:
  // "12345" with a limit of 4 takes 1234 and leaves "5", which then fails the slash or end check.
  while (length < text.size() && length < maxDigits && IsDigit(text[length])) {
    value = value * 10 + (text[length] - '0');
    ++length;
  }
  if (length == 0) return std::nullopt;
  text.remove_prefix(length);
  return value;
}

}  // namespace

std::string FormatShortDate(int dayNumber) {
  // A day number out of range gives an empty string.
  if (dayNumber < kFirstDayNumber || dayNumber > kLastDayNumber) return {};
  const CivilDate date = CivilFromDayNumber(dayNumber);
  // Written digit by digit: an export formats a million dates.
  std::string text = "yyyy/mm/dd";
  // Writes `count` digits ending at index `end`, lowest first. Month 3 at end 6 puts '3' at index
  // 6 and '0' at index 5.
  const auto digits = [&](std::size_t end, int value, int count) {
    for (int i = 0; i < count; ++i, value /= 10)
      text[end - static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
  };
  digits(3, date.year, 4);
  digits(6, date.month, 2);
  digits(9, date.day, 2);
  return text;
}

std::optional<int> ParseShortDate(std::string_view text) {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  constexpr std::size_t kMaxDigits[] = {4, 2, 2};
  int fields[3] = {};
  for (std::size_t field = 0; field < 3; ++field) {
    if (field > 0) {
      if (!text.starts_with('/')) return std::nullopt;
      text.remove_prefix(1);
    }
    const std::optional<int> number = TakeNumber(text, kMaxDigits[field]);
    if (!number) return std::nullopt;
    fields[field] = *number;
  }
  // Anything left after the day is refused, so "2024/01/015" fails on its last "5".
  if (!text.empty()) return std::nullopt;
  return DayNumberFromCivil({.year = fields[0], .month = fields[1], .day = fields[2]});
}

}  // namespace japanese_locale
