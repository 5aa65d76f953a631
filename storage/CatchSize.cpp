#include "storage/CatchSize.h"

#include <array>
#include <string>

#include "platform/MessageText.h"
#include "storage/SearchFold.h"

namespace {

struct Unit {
  std::string folded;
  double centimetres;
  bool shaku;
};

// Reads a number at `pos` of folded text: digits, then an optional point and more digits.
// Gives nullopt, and leaves `pos`, when no digit stands there.
std::optional<double> ReadNumber(std::string_view text, std::size_t& pos) {
  std::size_t at = pos;
  double value = 0;
  int digits = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at++] - '0');
    if (++digits > 9) return std::nullopt;  // no fish is a kilometre long
  }
  if (digits == 0) return std::nullopt;
  if (at + 1 < text.size() && text[at] == '.' && text[at + 1] >= '0' && text[at + 1] <= '9') {
    double scale = 0.1;
    for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10) {
      value += (text[at] - '0') * scale;
    }
  }
  pos = at;
  return value;
}

void SkipBlanks(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && text[pos] == ' ')
    ++pos;
}

bool StartsWith(std::string_view text, std::size_t pos, std::string_view prefix) {
  return text.substr(pos, prefix.size()) == prefix;
}

// Whether a second size follows at `pos`: a dash or wave (of any width) and a number, as in
// "30cm～35cm" or "30cm - 35cm".
bool RangeFollows(std::string_view text, std::size_t pos) {
  static const std::array<std::string, 5> signs = {"~", "-", SearchFold(Cp932("ー")),
                                                   SearchFold(Cp932("‐")), SearchFold(Cp932("―"))};
  SkipBlanks(text, pos);
  for (const std::string& sign : signs) {
    if (!StartsWith(text, pos, sign)) continue;
    pos += sign.size();
    SkipBlanks(text, pos);
    return pos < text.size() && text[pos] >= '0' && text[pos] <= '9';
  }
  return false;
}

}  // namespace

std::optional<double> CatchSizeCentimetres(std::string_view cp932) {
  // ㎝, ㎜ and ㌢ fold as cm, mm and センチ.
  static const std::array<Unit, 4> units = {{
      {SearchFold(Cp932("センチ")), 1, false},
      {"cm", 1, false},
      {"mm", 0.1, false},
      {SearchFold(Cp932("尺")), kCentimetresPerShaku, true},
  }};
  static const std::string sun = SearchFold(Cp932("寸"));
  const std::string text = SearchFold(cp932);
  std::size_t pos = 0;
  SkipBlanks(text, pos);
  const auto number = ReadNumber(text, pos);
  if (!number) return std::nullopt;
  SkipBlanks(text, pos);
  for (const Unit& unit : units) {
    if (!StartsWith(text, pos, unit.folded)) continue;
    pos += unit.folded.size();
    double centimetres = *number * unit.centimetres;
    if (unit.shaku) {
      // "1尺2寸": the 寸 after the 尺 add their tenths.
      std::size_t after = pos;
      SkipBlanks(text, after);
      if (const auto tenths = ReadNumber(text, after)) {
        SkipBlanks(text, after);
        if (!StartsWith(text, after, sun)) return std::nullopt;  // a number of nothing
        centimetres += *tenths * kCentimetresPerShaku / 10;
        pos = after + sun.size();
      }
    }
    // A digit right after the unit leaves the text unclear ("45cm5").
    if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') return std::nullopt;
    // A range is no one size, whichever end carries the unit ("30～35cm" has no unit after
    // its first number and is not read either).
    if (RangeFollows(text, pos)) return std::nullopt;
    if (centimetres <= 0) return std::nullopt;
    return centimetres;
  }
  return std::nullopt;
}
