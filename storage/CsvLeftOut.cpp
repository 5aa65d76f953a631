#include "storage/CsvLeftOut.h"

#include <algorithm>

#include "platform/CodePage.h"
#include "platform/MessageText.h"
#include "storage/CsvForm.h"
#include "storage/SearchFold.h"

namespace csv {
namespace {

constexpr std::size_t kShownTitle = 40;  // bytes of a title quoted in the message
constexpr int kMostNamed = 10;           // titles named before the rest are counted

// Titles other tools give the grid's columns, as Japanese anglers write them.
struct OtherTitle {
  const char* title;  // UTF-8
  std::size_t column;
};
constexpr OtherTitle kOtherTitles[] = {
    {"天気", 1},   {"魚", 2},       {"魚種", 2}, {"大きさ", 3}, {"全長", 3},
    {"釣り場", 4}, {"ポイント", 4}, {"備考", 5}, {"写真", 6},
};

// The folded title without a bracketed part such as a unit: サイズ（cm） reads as サイズ.
std::string Stem(const std::string& title) {
  std::string folded = SearchFold(title);
  folded.erase(std::min(folded.find_first_of("(["), folded.size()));
  return folded;
}

bool SharesKanji(std::string_view a, std::string_view b) {
  for (std::size_t pos = 0; pos < a.size(); pos += cp932::CharLength(a, pos)) {
    // Kanji are the double-byte characters from lead byte 0x88 on.
    if (cp932::CharLength(a, pos) != 2 || static_cast<unsigned char>(a[pos]) < 0x88) continue;
    const std::string_view kanji = a.substr(pos, 2);
    for (std::size_t at = 0; at < b.size(); at += cp932::CharLength(b, at)) {
      if (b.substr(at, cp932::CharLength(b, at)) == kanji) return true;
    }
  }
  return false;
}

// The grid's column the title looks meant for, or -1.
int MeantColumn(const std::string& title) {
  const std::string stem = Stem(title);
  if (stem.empty()) return -1;
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    const std::string known = SearchFold(Titles()[c]);
    if (stem.find(known) != std::string::npos || known.find(stem) != std::string::npos ||
        stem == SearchFold(kColumns[c].field) || SharesKanji(title, Titles()[c])) {
      return static_cast<int>(c);
    }
  }
  for (const auto& other : kOtherTitles) {
    if (stem == SearchFold(Cp932(other.title))) return static_cast<int>(other.column);
  }
  return -1;
}

}  // namespace

std::string LeftOutMessage(const std::vector<std::string>& header, std::uint64_t leftOut) {
  std::string named;
  std::string meant;
  int count = 0;
  for (std::size_t column = 0; column < header.size() && column < 64; ++column) {
    if ((leftOut & (std::uint64_t{1} << column)) == 0) continue;
    if (++count > kMostNamed) continue;
    const std::string& title = header[column];
    if (!named.empty()) named += Cp932("、");
    if (title.empty()) {
      named += FormatText(Cp932("%d 列目（見出しなし）"), {std::to_string(column + 1)});
      continue;
    }
    const std::string shown(cp932::CutToWidth(title, kShownTitle));
    named += FormatText(Cp932("「%s」"), {shown});
    if (const int c = MeantColumn(title); c >= 0) {
      meant += FormatText(
          Cp932("「%s」が%sの列なら、見出しを「%s」に直して読み込み直してください。"),
          {shown, Titles()[static_cast<std::size_t>(c)], Titles()[static_cast<std::size_t>(c)]});
    }
  }
  if (count == 0) return {};
  if (count > kMostNamed) {
    named += FormatText(Cp932(" ほか %d 列"), {std::to_string(count - kMostNamed)});
  }
  return FormatText(Cp932("次の列は釣果にない列のため読み込みません: %s。"), {named}) + meant;
}

}  // namespace csv
