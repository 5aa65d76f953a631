#include "storage/CsvFormula.h"

#include "platform/CodePage.h"

namespace csv {
namespace {

constexpr std::size_t kLongestConstant = 255;  // characters

}  // namespace

bool NeedsFormulaGuard(std::string_view text) {
  if (text.empty()) return false;
  switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
      return true;
    default:
      return false;
  }
}

void AppendFormulaGuarded(std::string_view text, std::string& out) {
  out += '=';
  std::size_t characters = 0;
  out += '"';
  for (std::size_t pos = 0; pos < text.size();) {
    if (characters == kLongestConstant) {
      out += "\"&\"";
      characters = 0;
    }
    const std::size_t length = cp932::CharLength(text, pos);
    if (text[pos] == '"') out += '"';
    out.append(text.substr(pos, length));
    pos += length;
    ++characters;
  }
  out += '"';
}

std::optional<std::string> FormulaUnguarded(std::string_view text) {
  if (!text.starts_with("=\"")) return std::nullopt;
  std::string value;
  std::size_t pos = 1;
  // Constants: a quote, characters with quotes doubled, a quote; joined by "&".
  for (;;) {
    if (pos == text.size() || text[pos] != '"') return std::nullopt;
    ++pos;
    for (;;) {
      if (pos == text.size()) return std::nullopt;
      if (text[pos] == '"') {
        if (pos + 1 < text.size() && text[pos + 1] == '"') {
          value += '"';
          pos += 2;
          continue;
        }
        ++pos;
        break;
      }
      const std::size_t length = cp932::CharLength(text, pos);
      value.append(text.substr(pos, length));
      pos += length;
    }
    if (pos == text.size()) break;
    if (text[pos] != '&') return std::nullopt;
    ++pos;
  }
  // Only what the writer guards is unguarded; any other formula stays as it was written.
  if (!NeedsFormulaGuard(value)) return std::nullopt;
  return value;
}

}  // namespace csv
