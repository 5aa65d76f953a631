#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Calendar.h"
#include "storage/Structure.h"

// Conversions between a field's stored value (see EntryLayout) and text: the text the record
// store gives and takes, and the text of a value in the XML data file.

// The field's value as text: a date in the short date format, strings and memos as they are.
std::string FieldText(const Field& field, std::string_view value);

// The day number a date field's value holds; nullopt for other kinds and for a day outside
// years 1 to 9999, whose text is empty.
std::optional<int> DayNumberOf(const Field& field, std::string_view value);

// The stored value for a text written into the field; nullopt makes it absent. A string is cut
// to the field's width without splitting a double-byte character and loses its trailing
// spaces. Fails with "'%s' is not a valid date" (or "... valid value" for other kinds).
std::optional<std::string> ValueFromFieldText(const Field& field, std::string_view text);

// The value's text in the XML data file, before escaping.
std::string XmlText(const Field& field, std::string_view value);

// Writes the value as the file writes it, escaped, and gives the end. `out` has room for
// kXmlValueSlack bytes and 6 for each byte of the value; the kind must have a word.
constexpr std::size_t kXmlValueSlack = 48;
char* XmlValueTo(char* out, const Field& field, std::string_view value);

// The value the file's text `decoded` (references already resolved) stands for; nullopt when
// it does not decode, which makes the value absent. Dates decode from `raw`.
std::optional<std::string> ValueFromXmlText(const Field& field, std::string_view raw,
                                            std::string_view decoded);

// Date texts of the file: "20050612" from day 732109; reading takes the value's digits in
// order (four for the year, two for the month, one or two for the day) and skips the rest, and
// gives 0, which is no day number, when they make no date of years 1 to 9999.
char* XmlDateTo(char* out, int dayNumber);
int DayNumberFromDateDigits(std::string_view raw);
// Inline, for every date of a data file being read: the writer's eight digits are checked and
// paired up at once, anything else goes the general way.
inline int DayNumberFromXmlDate(std::string_view raw) {
  if (raw.size() != 8) return DayNumberFromDateDigits(raw);
  std::uint64_t bytes;
  std::memcpy(&bytes, raw.data(), 8);
  if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
  const std::uint64_t values = bytes - 0x3030303030303030ULL;
  if (((bytes + 0x4646464646464646ULL) | values) & 0x8080808080808080ULL) {
    return DayNumberFromDateDigits(raw);
  }
  const std::uint64_t pairs = (values * 10 + (values >> 8)) & 0x00FF00FF00FF00FFULL;
  const auto pair = [&](int at) { return static_cast<int>((pairs >> (16 * at)) & 0xFF); };
  return DayNumberFromCivil({pair(0) * 100 + pair(1), pair(2), pair(3)}).value_or(0);
}

// Whether a stored value can stand for its kind: a date within years 1 to 9999, a time
// within its day.
bool IsValidStoredValue(const Field& field, std::string_view value);
