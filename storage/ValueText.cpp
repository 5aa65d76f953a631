/*
 * Converts a field's stored bytes to and from text in two forms: the record store's field text,
 * where dates use the Japanese short date form, and the XML data file's text, where dates are
 * eight digits and byte kinds are Base64. Numeric, boolean, time, date-time and integer-array
 * kinds share one text form, written by CommonText and read by ValueFromCommonText for both forms.
 * Stored numbers are little-endian at a fixed size for each kind, and a date-time holds its day
 * number times a day's milliseconds plus its time. Reading field text throws Failure on text that
 * does not decode, while reading XML text gives nullopt, which leaves the value absent.
 */
#include "storage/ValueText.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/Calendar.h"
#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/JapaneseLocale.h"
#include "platform/MessageText.h"
#include "storage/Base64.h"
#include "storage/EntryLayout.h"
#include "storage/XmlText.h"

namespace {

// A date-time is stored as its day number times this, plus the milliseconds of its time of day.
constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

// Sign-extends a value of value.size() bytes. For example, the one byte 0xFF gives raw 255 and
// bits 8; bit 7 is set, so the high bits are filled and the result is -1. An eight-byte value
// needs no extension and is kept out of the 64-bit shift.
std::int64_t SignedValue(std::string_view value) {
  const auto raw = ReadLittleEndian(value.data(), value.size());
  const unsigned bits = static_cast<unsigned>(value.size()) * 8;
  if (bits < 64 && (raw >> (bits - 1)) & 1) return static_cast<std::int64_t>(raw | (~0ULL << bits));
  return static_cast<std::int64_t>(raw);
}

std::string LittleEndian(std::uint64_t value, std::size_t size) {
  std::string bytes(size, '\0');
  WriteLittleEndian(bytes.data(), value, size);
  return bytes;
}

// A stored date is read as a signed day number of the value's width.
int DayOf(std::string_view value) {
  return static_cast<int>(SignedValue(value));
}

// The whole text must be the number: from_chars takes no leading blank or '+', so " 5", "+5" and
// "5x" all give nullopt, as does empty text.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number number{};
  const auto* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, number);
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return number;
}

// Refuses numbers that do not fit the stored width. For size 1 and signed, bits is 8 and the range
// is -128 to 127, so "128" gives nullopt. For size 2 and unsigned, 65536 >> 16 is 1, so it is
// refused; a '-' is refused for unsigned kinds because from_chars reads no sign for them.
std::optional<std::string> IntegerValue(std::string_view text, std::size_t size, bool isSigned) {
  if (isSigned) {
    const auto n = ParseNumber<std::int64_t>(text);
    const unsigned bits = static_cast<unsigned>(size) * 8;
    if (!n) return std::nullopt;
    if (bits < 64 &&
        (*n < -(std::int64_t{1} << (bits - 1)) || *n >= (std::int64_t{1} << (bits - 1)))) {
      return std::nullopt;
    }
    // The two's complement bits of a negative number give its low bytes, so -1 in one byte is
    // 0xFF.
    return LittleEndian(static_cast<std::uint64_t>(*n), size);
  }
  const auto n = ParseNumber<std::uint64_t>(text);
  if (!n || (size < 8 && *n >> (8 * size))) return std::nullopt;
  return LittleEndian(*n, size);
}

// Writes "hh:mm:sssss", each part with exactly its digit count and zero-padded. For example,
// 3,723,456 ms gives hours 1, minutes 62 % 60 = 2 and rest 3,456, so the text is "01:02:03456".
void AppendTime(std::string& out, std::int64_t milliseconds) {
  const auto hours = milliseconds / 3'600'000;
  const auto minutes = milliseconds / 60'000 % 60;
  const auto rest = milliseconds % 60'000;
  char text[32];
  const auto put = [&](std::int64_t v, int digits) {
    for (int i = digits - 1; i >= 0; --i, v /= 10)
      text[i] = static_cast<char>('0' + v % 10);
    out.append(text, static_cast<std::size_t>(digits));
  };
  put(hours, 2);
  out.push_back(':');
  put(minutes, 2);
  out.push_back(':');
  put(rest, 5);
}

// "hh:mm:sssss": the digits in order, two for the hour, two for the minute, up to five for
// the milliseconds within the minute.
std::optional<std::int64_t> MillisecondsOfTime(std::string_view text) {
  // Every non-digit is skipped, and digits past the ninth are ignored. "01:02:03456" gives 1 h, 2
  // min and 3,456 ms; "0102" gives a rest of 0.
  int digits[9];
  int n = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9' && n < 9) digits[n++] = c - '0';
  }
  if (n < 4) return std::nullopt;
  const int hour = digits[0] * 10 + digits[1];
  const int minute = digits[2] * 10 + digits[3];
  int rest = 0;
  for (int i = 4; i < n; ++i)
    rest = rest * 10 + digits[i];
  // Five rest digits could reach 99,999, so anything from a whole minute up is refused.
  if (hour > 23 || minute > 59 || rest >= 60'000) return std::nullopt;
  return std::int64_t{hour} * 3'600'000 + minute * 60'000 + rest;
}

bool ValidDay(std::int64_t day) {
  return day >= kFirstDayNumber && day <= kLastDayNumber;
}

// Each four-byte little-endian element becomes one number, separated by single spaces. Trailing
// bytes that do not fill four are ignored, and an empty value gives empty text.
std::string IntArrayText(std::string_view value, bool isSigned) {
  std::string text;
  for (std::size_t i = 0; i + 4 <= value.size(); i += 4) {
    if (!text.empty()) text.push_back(' ');
    const auto raw = ReadLittleEndian(value.data() + i, 4);
    text += isSigned ? std::to_string(static_cast<std::int32_t>(raw)) : std::to_string(raw);
  }
  return text;
}

// Splits at each single space, and each piece must fit 32 bits. Two spaces in a row or a leading
// space make an empty piece, which fails to parse. A trailing space ends the loop and is accepted,
// and empty text gives an empty value.
std::optional<std::string> IntArrayValue(std::string_view text, bool isSigned) {
  std::string value;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto space = text.find(' ', i);
    const auto number = text.substr(i, space == std::string_view::npos ? text.npos : space - i);
    const auto bytes = IntegerValue(number, 4, isSigned);
    if (!bytes) return std::nullopt;
    value += *bytes;
    if (space == std::string_view::npos) break;
    i = space + 1;
  }
  return value;
}

// Bytes the stored value lacks stay zero when the type is wider. The number is printed in general
// format with `digits` significant digits: 16 for Float64 and 19 for Float80.
template <typename Float>
std::string FloatText(std::string_view value, int digits) {
  Float number{};
  std::memcpy(&number, value.data(), std::min(sizeof(Float), value.size()));
  char text[64];
  const auto result =
      std::to_chars(text, text + sizeof text, number, std::chars_format::general, digits);
  return std::string(text, result.ptr);
}

// Copies the lower of the type's size and the stored size, so a long double wider than 10 bytes
// keeps its first 10 bytes; where it is narrower, the rest stays zero.
template <typename Float>
std::optional<std::string> FloatValue(std::string_view text, std::size_t size) {
  const auto number = ParseNumber<Float>(text);
  if (!number) return std::nullopt;
  std::string value(size, '\0');
  std::memcpy(value.data(), &*number, std::min(sizeof(Float), size));
  return value;
}

std::string CappedText(std::string_view text, const Field& field) {
  return std::string(text.substr(0, EntryLayout::MaxLength(LayoutOf(field))));
}

// The text form shared by the field text and the file for the kinds the catch log does not
// use; nullopt where it does not decode.
std::optional<std::string> ValueFromCommonText(const Field& field, std::string_view text) {
  switch (field.kind) {
    case FieldKind::Boolean:
      // A boolean is stored in two bytes, as 1 or 0.
      if (cp932::SameText(text, "TRUE")) return LittleEndian(1, 2);
      if (cp932::SameText(text, "FALSE")) return LittleEndian(0, 2);
      return std::nullopt;
    case FieldKind::Int8:
      return IntegerValue(text, 1, true);
    case FieldKind::Int16:
      return IntegerValue(text, 2, true);
    case FieldKind::Int32:
      return IntegerValue(text, 4, true);
    case FieldKind::Int64:
      return IntegerValue(text, 8, true);
    case FieldKind::UInt8:
      return IntegerValue(text, 1, false);
    case FieldKind::UInt16:
      return IntegerValue(text, 2, false);
    case FieldKind::UInt32:
      return IntegerValue(text, 4, false);
    case FieldKind::UInt64:
      return IntegerValue(text, 8, false);
    case FieldKind::Float64:
      return FloatValue<double>(text, 8);
    case FieldKind::Float80:
      return FloatValue<long double>(text, 10);
    case FieldKind::Time: {
      const auto ms = MillisecondsOfTime(text);
      if (!ms) return std::nullopt;
      return LittleEndian(static_cast<std::uint64_t>(*ms), 4);
    }
    case FieldKind::DateTime: {
      // The date comes before an optional 'T', and the time after it. Day 732109 with time
      // "01:02:03456" stores 732109 × 86,400,000 + 3,723,456.
      const auto t = text.find('T');
      const int day = DayNumberFromXmlDate(text.substr(0, t));
      // 0 is what the date readers give for text that is no date.
      if (!day) return std::nullopt;
      std::int64_t ms = 0;
      if (t != std::string_view::npos) {
        const auto time = MillisecondsOfTime(text.substr(t + 1));
        if (!time) return std::nullopt;
        ms = *time;
      }
      return LittleEndian(static_cast<std::uint64_t>(day * kMillisecondsPerDay + ms), 8);
    }
    case FieldKind::IntArray:
      return IntArrayValue(text, true);
    case FieldKind::UIntArray:
      return IntArrayValue(text, false);
    // Nested and struct fields have no text form in either direction.
    case FieldKind::Nested:
    case FieldKind::Struct:
      return std::nullopt;
    // The remaining kinds are text, cut to the most their layout stores.
    default:
      return CappedText(text, field);
  }
}

std::string CommonText(const Field& field, std::string_view value) {
  switch (field.kind) {
    case FieldKind::Boolean:
      // Any non-zero value reads as TRUE.
      return ReadLittleEndian(value.data(), 2) ? "TRUE" : "FALSE";
    case FieldKind::Int8:
    case FieldKind::Int16:
    case FieldKind::Int32:
    case FieldKind::Int64:
      return std::to_string(SignedValue(value));
    case FieldKind::UInt8:
    case FieldKind::UInt16:
    case FieldKind::UInt32:
    case FieldKind::UInt64:
      return std::to_string(ReadLittleEndian(value.data(), value.size()));
    case FieldKind::Float64:
      return FloatText<double>(value, 16);
    case FieldKind::Float80:
      return FloatText<long double>(value, 19);
    case FieldKind::Time: {
      std::string text;
      AppendTime(text, static_cast<std::int64_t>(ReadLittleEndian(value.data(), 4)));
      return text;
    }
    case FieldKind::DateTime: {
      const auto all = SignedValue(value);
      // XmlDateTo fills exactly these eight places.
      std::string text(8, '0');
      XmlDateTo(text.data(), static_cast<int>(all / kMillisecondsPerDay));
      // Midnight writes no 'T' part, and reading it back without one gives 0 ms, so the value is
      // unchanged.
      if (const auto ms = all % kMillisecondsPerDay) {
        text.push_back('T');
        AppendTime(text, ms);
      }
      return text;
    }
    case FieldKind::IntArray:
      return IntArrayText(value, true);
    case FieldKind::UIntArray:
      return IntArrayText(value, false);
    default:
      return std::string(value);
  }
}

// The kinds whose XML text is Base64 and whose field text is the bytes themselves.
bool IsBinaryKind(FieldKind kind) {
  return kind == FieldKind::Blob || kind == FieldKind::FixedBytes || kind == FieldKind::VarBytes;
}

}  // namespace

std::optional<int> DayNumberOf(const Field& field, std::string_view value) {
  if (field.kind != FieldKind::Date) return std::nullopt;
  const int day = DayOf(value);
  if (day < kFirstDayNumber || day > kLastDayNumber) return std::nullopt;
  return day;
}

// String, memo and byte kinds give their stored bytes unchanged, a date gives the short date text,
// and every other kind gives the common text.
std::string FieldText(const Field& field, std::string_view value) {
  switch (field.kind) {
    case FieldKind::Date:
      return japanese_locale::FormatShortDate(DayOf(value));
    case FieldKind::String:
    case FieldKind::Memo:
    case FieldKind::Blob:
    case FieldKind::FixedBytes:
    case FieldKind::VarBytes:
      return std::string(value);
    default:
      return CommonText(field, value);
  }
}

std::optional<std::string> ValueFromFieldText(const Field& field, std::string_view text) {
  switch (field.kind) {
    case FieldKind::Date: {
      // Empty text leaves a date absent instead of failing to parse.
      if (text.empty()) return std::nullopt;
      const auto day = japanese_locale::ParseShortDate(text);
      if (!day) throw Failure(FormatText(Cp932("'%s' is not a valid date"), {text}));
      return LittleEndian(static_cast<std::uint32_t>(*day), 4);
    }
    case FieldKind::String: {
      // Trailing spaces are dropped after cutting, so "ab  " stores "ab". Empty text stores an
      // empty string, never an absent one.
      auto cut = cp932::CutToWidth(text, static_cast<std::size_t>(field.width));
      while (!cut.empty() && cut.back() == ' ')
        cut.remove_suffix(1);
      return std::string(cut);
    }
    case FieldKind::FixedBytes: {
      // The bytes are cut or padded with zeros to exactly the field's width.
      std::string bytes(text.substr(0, static_cast<std::size_t>(field.width)));
      bytes.resize(static_cast<std::size_t>(field.width), '\0');
      return bytes;
    }
    default: {
      if (text.empty()) return std::nullopt;
      // Memo and byte kinds keep the text's own bytes, capped; only the XML form decodes Base64.
      if (field.kind == FieldKind::Memo || IsBinaryKind(field.kind)) return CappedText(text, field);
      auto value = ValueFromCommonText(field, text);
      if (!value) throw Failure(FormatText(Cp932("'%s' is not a valid value"), {text}));
      return value;
    }
  }
}

// Dates give eight digits, and byte kinds give Base64 of their bytes.
std::string XmlText(const Field& field, std::string_view value) {
  switch (field.kind) {
    case FieldKind::Date: {
      std::string text(8, '0');
      XmlDateTo(text.data(), DayOf(value));
      return text;
    }
    case FieldKind::String:
    case FieldKind::Memo:
      return std::string(value);
    case FieldKind::Blob:
    case FieldKind::FixedBytes:
    case FieldKind::VarBytes: {
      std::string text;
      AppendBase64(text, value);
      return text;
    }
    default:
      return CommonText(field, value);
  }
}

char* XmlValueTo(char* out, const Field& field, std::string_view value) {
  switch (field.kind) {
    case FieldKind::Date:
      return XmlDateTo(out, DayOf(value));
    case FieldKind::String:
    case FieldKind::Memo:
      // Strings are escaped straight from the value with no intermediate copy.
      return EscapeTo(out, value);
    default:
      // Base64 and the numbers' texts are shorter than 6 bytes for each byte they stand for.
      return EscapeTo(out, XmlText(field, value));
  }
}

std::optional<std::string> ValueFromXmlText(const Field& field, std::string_view raw,
                                            std::string_view decoded) {
  switch (field.kind) {
    case FieldKind::Date: {
      const int day = DayNumberFromXmlDate(raw);
      if (!day) return std::nullopt;
      return LittleEndian(static_cast<std::uint32_t>(day), 4);
    }
    case FieldKind::String:
      // Unlike field text, trailing spaces are kept here.
      return std::string(cp932::CutToWidth(decoded, static_cast<std::size_t>(field.width)));
    case FieldKind::Memo:
      // An empty memo is never written; reading one as absent lets a later save write it whole.
      if (decoded.empty()) return std::nullopt;
      return CappedText(decoded, field);
    case FieldKind::Blob:
    case FieldKind::VarBytes:
      return CappedText(DecodeBase64(decoded), field);
    case FieldKind::FixedBytes: {
      auto bytes = DecodeBase64(decoded);
      // Decoded bytes are padded or cut to the field's width.
      bytes.resize(static_cast<std::size_t>(field.width), '\0');
      return bytes;
    }
    default:
      return ValueFromCommonText(field, decoded);
  }
}

// The table holds two characters for each number from 0 to 99. The year is split into its hundreds
// and the rest, so 2005-06-12 gives "20", "05", "06" and "12", which is "20050612". Exactly eight
// bytes are written with no terminator, and the pointer past them is returned; the year must be
// below 10000 to stay inside the table.
char* XmlDateTo(char* out, int dayNumber) {
  static constexpr char kDigitPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const auto date = CivilFromDayNumber(dayNumber);
  const auto pair = [&](unsigned value) {
    *out++ = kDigitPairs[2 * value];
    *out++ = kDigitPairs[2 * value + 1];
  };
  const auto year = static_cast<unsigned>(date.year);
  pair(year / 100);
  pair(year % 100);
  pair(static_cast<unsigned>(date.month));
  pair(static_cast<unsigned>(date.day));
  return out;
}

// Takes the first eight digits and skips any other byte. Seven digits give a one-digit day, so
// "2005-06-1" reads as June 1. Fewer digits, or digits that make no date, give 0.
int DayNumberFromDateDigits(std::string_view raw) {
  int digits[8];
  int n = 0;
  for (const char c : raw) {
    if (c < '0' || c > '9') continue;
    digits[n++] = c - '0';
    if (n == 8) break;
  }
  if (n < 7) return 0;
  const CivilDate date{digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3],
                       digits[4] * 10 + digits[5], n == 7 ? digits[6] : digits[6] * 10 + digits[7]};
  return DayNumberFromCivil(date).value_or(0);
}

bool IsValidStoredValue(const Field& field, std::string_view value) {
  switch (field.kind) {
    case FieldKind::Date:
      return ValidDay(DayOf(value));
    case FieldKind::Time:
      // A time must be under one day's milliseconds.
      return ReadLittleEndian(value.data(), 4) < kMillisecondsPerDay;
    case FieldKind::DateTime: {
      const auto all = SignedValue(value);
      // A negative total is refused before dividing, since division rounds toward zero and would
      // place it in day 0.
      return all >= 0 && ValidDay(all / kMillisecondsPerDay);
    }
    default:
      return true;
  }
}
