/*
 * Formats a day range as text: a fixed phrase when both ends are open, otherwise two short dates
 * with an open end left blank.
 */
#include "tools/RangeText.h"

#include "platform/JapaneseLocale.h"
#include "platform/MessageText.h"

std::string RangeText(const DayRange& range) {
  if (!range.first && !range.last) return Cp932("全期間");
  const auto day = [](std::optional<int> day) {
    return day ? japanese_locale::FormatShortDate(*day) : std::string();
  };
  return FormatText(Cp932("%s～%s"), {day(range.first), day(range.last)});
}
