#include "platform/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace cp932 {
namespace {

constexpr unsigned char Folded(unsigned char b) {
  return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b - 'A' + 'a') : b;
}

// One conversion descriptor per direction and thread: opening one is costly, and a
// descriptor carries state, so threads must not share it.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      std::fprintf(stderr, "Tarnwick: the C library cannot convert %s to %s\n", from, to);
      std::abort();
    }
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() { iconv_close(cd_); }

  std::optional<std::string> Convert(std::string_view input) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string output(input.size() + 16, '\0');
    std::size_t used = 0;
    // iconv never writes through its input pointer; it only takes a non-const one.
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    // Both code sets are stateless, so no closing shift sequence is ever due.
    while (inLeft > 0) {
      char* out = output.data() + used;
      std::size_t outLeft = output.size() - used;
      const std::size_t result = iconv(cd_, &in, &inLeft, &out, &outLeft);
      used = static_cast<std::size_t>(out - output.data());
      if (result == static_cast<std::size_t>(-1)) {
        if (errno != E2BIG) return std::nullopt;
        output.resize(output.size() * 2);
      }
    }
    output.resize(used);
    return output;
  }

 private:
  iconv_t cd_;
};

// Bytes 0x80-0xFF (every byte of a character without a CP932 form is one of them) as the
// characters 0x8540-0x857E and 0x8580-0x85C0.
constexpr unsigned char kEscapeLead = 0x85;
constexpr unsigned kEscapesBelow7F = 0x7F - 0x40;

std::string EscapedByte(unsigned char byte) {
  const unsigned index = byte - 0x80u;
  const unsigned trail = index < kEscapesBelow7F ? 0x40 + index : 0x80 + index - kEscapesBelow7F;
  return {static_cast<char>(kEscapeLead), static_cast<char>(trail)};
}

std::optional<unsigned char> UnescapedByte(std::string_view character) {
  if (character.size() != 2 || static_cast<unsigned char>(character[0]) != kEscapeLead) {
    return std::nullopt;
  }
  const auto trail = static_cast<unsigned char>(character[1]);
  if (trail >= 0x40 && trail < 0x7F) return static_cast<unsigned char>(0x80 + trail - 0x40);
  if (trail >= 0x80 && trail <= 0x80 + 0x7F - kEscapesBelow7F) {
    return static_cast<unsigned char>(0x80 + kEscapesBelow7F + trail - 0x80);
  }
  return std::nullopt;
}

// Bytes a UTF-8 sequence starting with `lead` claims; 1 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

}  // namespace

bool IsTrailByteAt(std::string_view text, std::size_t pos) {
  std::size_t start = 0;
  while (start < pos && start < text.size()) {
    const std::size_t end = start + CharLength(text, start);
    if (end > pos) return true;
    start = end;
  }
  return false;
}

std::string_view CutToWidth(std::string_view text, std::size_t width) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t next = end + CharLength(text, end);
    if (next > width) break;
    end = next;
  }
  return text.substr(0, end);
}

std::string ToLower(std::string_view text) {
  std::string result(text);
  for (std::size_t pos = 0; pos < result.size(); pos += CharLength(result, pos)) {
    if (CharLength(result, pos) == 1) result[pos] = static_cast<char>(Folded(result[pos]));
  }
  return result;
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

int CompareText(std::string_view a, std::string_view b) {
  // While the folded bytes agree, characters start at the same offsets in both texts (a lead
  // byte is never folded), so the character lengths of `a` serve for `b` as well.
  bool trail = false;
  for (std::size_t pos = 0; pos < a.size() && pos < b.size(); ++pos) {
    const bool single = !trail && CharLength(a, pos) == 1;
    const auto x = static_cast<unsigned char>(a[pos]);
    const auto y = static_cast<unsigned char>(b[pos]);
    const unsigned char foldedX = single ? Folded(x) : x;
    const unsigned char foldedY = single ? Folded(y) : y;
    if (foldedX != foldedY) return foldedX < foldedY ? -1 : 1;
    trail = !trail && !single;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::optional<std::string> ToUtf8(std::string_view text) {
  thread_local Converter decoder("UTF-8", "CP932");
  return decoder.Convert(text);
}

std::optional<std::string> FromUtf8(std::string_view utf8) {
  thread_local Converter encoder("CP932", "UTF-8");
  auto text = encoder.Convert(utf8);
  // The C library maps a few characters one way only (U+00A5 to 0x5C, U+301C to 0x8160, the
  // language tags to nothing); such text has no CP932 form of its own.
  if (!text || ToUtf8(*text) != utf8) return std::nullopt;
  return text;
}

void AppendEscapedBytes(std::string_view bytes, std::string& out) {
  for (const char byte : bytes)
    out += EscapedByte(static_cast<unsigned char>(byte));
}

std::string FromSystemName(std::string_view bytes) {
  if (std::optional<std::string> text = FromUtf8(bytes)) return *std::move(text);
  std::string text;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t length =
        std::min(SequenceLength(static_cast<unsigned char>(bytes[pos])), bytes.size() - pos);
    const std::string_view character = bytes.substr(pos, length);
    if (const std::optional<std::string> converted = FromUtf8(character)) {
      text += *converted;
    } else {
      AppendEscapedBytes(character, text);
    }
    pos += length;
  }
  return text;
}

std::optional<std::string> ToSystemName(std::string_view text) {
  if (std::optional<std::string> utf8 = ToUtf8(text)) return utf8;
  std::string bytes;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::string_view character = text.substr(pos, CharLength(text, pos));
    if (const std::optional<unsigned char> byte = UnescapedByte(character)) {
      bytes += static_cast<char>(*byte);
    } else if (const std::optional<std::string> utf8 = ToUtf8(character)) {
      bytes += *utf8;
    } else {
      return std::nullopt;
    }
    pos += character.size();
  }
  return bytes;
}

}  // namespace cp932
