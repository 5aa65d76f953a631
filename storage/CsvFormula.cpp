/*
 * Writes and reads the guarded form. Writing emits '=' and then parts joined by '&': quoted
 * constants with their quotes doubled, cut every 255 characters, and a CHAR(13) or CHAR(10) part
 * for each CR or LF. Reading parses exactly that shape and gives nullopt for anything else. It
 * also gives nullopt when the decoded value would not have needed a guard, so an ordinary formula
 * in a file stays as written.
 */
#include "storage/CsvFormula.h"

#include "platform/CodePage.h"

namespace csv {
namespace {

constexpr std::size_t kLongestConstant = 255;  // characters
constexpr std::string_view kCarriageReturn = "CHAR(13)";
constexpr std::string_view kLineFeed = "CHAR(10)";
// FormulaUnguarded advances by kLineFeed.size() for either break, so both names must be the same
// length.
static_assert(kCarriageReturn.size() == kLineFeed.size());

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
  bool inConstant = false;
  std::size_t characters = 0;  // of the constant being written
  for (std::size_t pos = 0; pos < text.size();) {
    const char c = text[pos];
    if (c == '\r' || c == '\n') {
      if (inConstant) out += '"';
      inConstant = false;
      // A size above 1 means a part already follows the '=', so the first part gets no '&'. "a\nb"
      // becomes ="a"&CHAR(10)&"b".
      if (out.size() > 1) out += '&';
      out += c == '\r' ? kCarriageReturn : kLineFeed;
      ++pos;
      continue;
    }
    // The count is in characters, not bytes, so the 256th character opens a new constant.
    if (inConstant && characters == kLongestConstant) {
      out += '"';
      inConstant = false;
    }
    if (!inConstant) {
      if (out.size() > 1) out += '&';
      out += '"';
      inConstant = true;
      characters = 0;
    }
    // CharLength keeps a double-byte character whole, so a cut at 255 never falls inside one.
    const std::size_t length = cp932::CharLength(text, pos);
    if (c == '"') out += '"';
    out.append(text.substr(pos, length));
    pos += length;
    ++characters;
  }
  if (inConstant) out += '"';
}

std::optional<std::string> FormulaUnguarded(std::string_view text) {
  // A lone "=" holds no part and is no guarded value.
  if (!text.starts_with('=') || text.size() == 1) return std::nullopt;
  std::string value;
  std::size_t pos = 1;
  for (;;) {
    // A part: a line break's character, or a constant with its quotes doubled.
    const std::string_view rest = text.substr(pos);
    if (rest.starts_with(kCarriageReturn) || rest.starts_with(kLineFeed)) {
      value += rest.starts_with(kCarriageReturn) ? '\r' : '\n';
      pos += kLineFeed.size();
    } else if (rest.starts_with('"')) {
      ++pos;
      for (;;) {
        // A constant with no closing quote is no guarded value.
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
    } else {
      return std::nullopt;
    }
    if (pos == text.size()) break;
    // Parts must be joined by '&', so ="a"+1 is left as written.
    if (text[pos] != '&') return std::nullopt;
    ++pos;
  }
  // Only what the writer guards is unguarded; any other formula stays as it was written.
  if (!NeedsFormulaGuard(value)) return std::nullopt;
  return value;
}

}  // namespace csv
