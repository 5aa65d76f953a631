#include "storage/SearchFold.h"

#include <array>
#include <cstdint>
#include <memory>

#include "platform/CodePage.h"
#include "storage/CompatibilityForms.h"

namespace {

// Full-width forms of the half-width katakana 0xA1-0xDF, in order.
constexpr std::array<std::uint16_t, 63> kHalfWidthKana = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348,
    0x8383, 0x8385, 0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A,
    0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360,
    0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C, 0x836D, 0x836E, 0x8371, 0x8374,
    0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389,
    0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B};

constexpr std::uint16_t kVoicedMark = 0x814A;      // ゛
constexpr std::uint16_t kSemiVoicedMark = 0x814B;  // ゜

// Full-width ASCII symbols of CP932 and the ASCII characters they stand for.
struct WideSymbol {
  std::uint16_t code;
  char ascii;
};
constexpr std::array<WideSymbol, 34> kWideSymbols = {{
    {0x8140, ' '},  {0x8149, '!'},  {0x8194, '#'}, {0x8190, '$'}, {0x8193, '%'}, {0x8195, '&'},
    {0x8166, '\''}, {0x8169, '('},  {0x816A, ')'}, {0x8196, '*'}, {0x817B, '+'}, {0x8143, ','},
    {0x817C, '-'},  {0x8144, '.'},  {0x815E, '/'}, {0x8146, ':'}, {0x8147, ';'}, {0x8183, '<'},
    {0x8181, '='},  {0x8184, '>'},  {0x8148, '?'}, {0x8197, '@'}, {0x816D, '['}, {0x815F, '\\'},
    {0x818F, '\\'}, {0xFA56, '\''}, {0xFA57, '"'}, {0x816E, ']'}, {0x814F, '^'}, {0x8151, '_'},
    {0x814D, '`'},  {0x816F, '{'},  {0x8162, '|'}, {0x8170, '}'},
}};

// The folded code of one double-byte character, before any sound mark joins it.
std::uint16_t FoldDoubleByte(std::uint16_t code) {
  if (code >= 0x824F && code <= 0x8258) return '0' + (code - 0x824F);   // ０-９
  if (code >= 0x8260 && code <= 0x8279) return 'a' + (code - 0x8260);   // Ａ-Ｚ
  if (code >= 0x8281 && code <= 0x829A) return 'a' + (code - 0x8281);   // ａ-ｚ
  if (code >= 0x829F && code <= 0x82DD) return code - 0x829F + 0x8340;  // ぁ-み
  if (code >= 0x82DE && code <= 0x82F1) return code - 0x82DE + 0x8380;  // む-ん
  if (code == 0x8154 || code == 0x8155) return code - 2;                // ゝゞ
  if (code >= 0x839F && code <= 0x83B6) return code + 0x20;             // Greek capitals
  if (code >= 0x8440 && code <= 0x844E) return code + 0x30;             // Cyrillic А-Н
  if (code >= 0x844F && code <= 0x8460) return code + 0x31;             // О-Я (after 0x847F)
  if (code == 0x8160) return '~';                                       // ～
  if (code == 0x8395) return 0x834A;                                    // small ヵ as カ
  if (code == 0x8396) return 0x8350;                                    // small ヶ as ケ
  for (const WideSymbol& symbol : kWideSymbols) {
    if (symbol.code == code) return static_cast<unsigned char>(symbol.ascii);
  }
  return code;
}

// Single bytes at their own value, double-byte characters at their code (0x8140 and up).
std::uint16_t FoldSingleByte(unsigned char byte) {
  if (byte >= 0xA1 && byte <= 0xDF) return kHalfWidthKana[byte - 0xA1];
  if (byte < 0x20 || byte == 0x7F) return static_cast<unsigned char>(kSearchBreak);
  if (byte >= 'A' && byte <= 'Z') return byte - 'A' + 'a';
  return byte;
}

// The table's mark for a character that folds as the plain text it stands for
// (CompatibilityForm); no character of the code page has this code.
constexpr std::uint16_t kPlainText = 0xFFFF;

// Every character's folded code, worked out once: a find folds a million entries.
const std::array<std::uint16_t, 0x10000>& FoldTable() {
  static const auto table = [] {
    auto codes = std::make_unique<std::array<std::uint16_t, 0x10000>>();
    for (unsigned code = 0; code < 0x10000; ++code) {
      if (code < 0x100) {
        (*codes)[code] = FoldSingleByte(static_cast<unsigned char>(code));
        continue;
      }
      const auto folded = FoldDoubleByte(static_cast<std::uint16_t>(code));
      (*codes)[code] = folded == code && CompatibilityForm(static_cast<std::uint16_t>(code))
                           ? kPlainText
                           : folded;
    }
    return codes;
  }();
  return *table;
}

// The kana that a sound mark after `kana` makes, or 0 when the two do not join.
std::uint16_t JoinSoundMark(std::uint16_t kana, std::uint16_t mark) {
  const bool hRow = kana == 0x836E || kana == 0x8371 || kana == 0x8374 || kana == 0x8377 ||
                    kana == 0x837A;  // ハヒフヘホ
  if (mark == kSemiVoicedMark) return hRow ? kana + 2 : 0;
  if (hRow) return kana + 1;
  if (kana == 0x8345) return 0x8394;  // ウ゛ is ヴ
  // カ to ト: each plain kana is followed by its voiced one.
  constexpr std::array<std::uint16_t, 15> voiceable = {0x834A, 0x834C, 0x834E, 0x8350, 0x8352,
                                                       0x8354, 0x8356, 0x8358, 0x835A, 0x835C,
                                                       0x835E, 0x8360, 0x8363, 0x8365, 0x8367};
  for (std::uint16_t plain : voiceable) {
    if (plain == kana) return kana + 1;
  }
  return 0;
}

// Writes a folded code: ASCII as itself, any other code as a lead byte 0xC0-0xFF followed by
// continuation bytes 0x80-0xBF.
void Emit(std::uint16_t code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

void AppendSearchFold(std::string_view cp932, std::string& out) {
  const auto& table = FoldTable();
  std::uint16_t held = 0;  // the last kana, kept until we know whether a sound mark follows
  bool holding = false;
  const auto flush = [&] {
    if (holding) Emit(held, out);
    holding = false;
  };
  for (std::size_t pos = 0; pos < cp932.size();) {
    const auto first = static_cast<unsigned char>(cp932[pos]);
    const std::size_t length = cp932::CharLength(cp932, pos);
    const unsigned raw =
        length == 2 ? (first << 8 | static_cast<unsigned char>(cp932[pos + 1])) : first;
    const std::uint16_t code = table[raw];
    pos += length;
    if (code == kPlainText) {
      // The plain text holds no such characters itself: this goes one level deep.
      flush();
      AppendSearchFold(*CompatibilityForm(static_cast<std::uint16_t>(raw)), out);
      continue;
    }
    if (holding && (code == kVoicedMark || code == kSemiVoicedMark)) {
      if (const std::uint16_t joined = JoinSoundMark(held, code)) {
        held = joined;
        flush();
        continue;
      }
    }
    flush();
    if (code >= 0x8340 && code <= 0x8396) {
      held = code;
      holding = true;
    } else {
      Emit(code, out);
    }
  }
  flush();
}

std::string SearchFold(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size() + cp932.size() / 2);
  AppendSearchFold(cp932, out);
  return out;
}
