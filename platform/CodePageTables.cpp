#include "platform/CodePageTables.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/CodePage.h"
#include "platform/LookAlike.h"

namespace cp932 {
namespace {

// A character's UTF-8 bytes (at most 3 for any CP932 character) with their count in the top
// byte; 0 for a byte sequence that is no character.
using PackedUtf8 = std::uint32_t;

PackedUtf8 Pack(const std::optional<std::string>& utf8) {
  if (!utf8 || utf8->empty() || utf8->size() > 3) return 0;
  PackedUtf8 packed = static_cast<PackedUtf8>(utf8->size()) << 24;
  for (std::size_t i = 0; i < utf8->size(); ++i) {
    packed |= static_cast<PackedUtf8>(static_cast<unsigned char>((*utf8)[i])) << (8 * i);
  }
  return packed;
}

std::uint32_t CodePointOf(PackedUtf8 packed) {
  const unsigned length = packed >> 24;
  const auto byte = [&](unsigned i) { return (packed >> (8 * i)) & 0xFF; };
  if (length == 1) return byte(0);
  if (length == 2) return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
  return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
}

struct Tables {
  // Indexed by a single byte, or by lead byte * 256 + trail byte for a double-byte character.
  std::array<PackedUtf8, 256> single{};
  std::array<PackedUtf8, 65536> pair{};
  // CP932 has characters of the basic plane only: indexed by code point, the character's
  // bytes (a single byte b as b, a pair as lead * 256 + trail), with a flag: 0 for none.
  static constexpr std::uint32_t kPresent = 0x10000;
  std::array<std::uint32_t, 65536> reverse{};

  Tables() {
    for (unsigned b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      single[b] = IsLeadByte(static_cast<unsigned char>(b)) ? 0 : Pack(ToUtf8({&byte, 1}));
      if (single[b] != 0) AddReverse(single[b]);
    }
    for (unsigned lead = 0; lead < 256; ++lead) {
      if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
      for (unsigned trail = 0; trail < 256; ++trail) {
        const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        const unsigned code = lead * 256 + trail;
        pair[code] = Pack(ToUtf8({bytes, 2}));
        if (pair[code] != 0) AddReverse(pair[code]);
      }
    }
  }

  // Several CP932 characters may read as one code point; the character it is written back
  // as is the one the C library chooses, and only when that reads as the same code point.
  void AddReverse(PackedUtf8 packed) {
    const std::uint32_t point = CodePointOf(packed);
    if (reverse[point] != 0) return;
    std::string utf8;
    for (unsigned i = 0; i < (packed >> 24); ++i)
      utf8 += static_cast<char>(packed >> (8 * i));
    const auto text = FromUtf8(utf8);
    if (!text || text->empty()) return;
    unsigned chosen = static_cast<unsigned char>((*text)[0]);
    if (text->size() == 2) chosen = chosen * 256 + static_cast<unsigned char>((*text)[1]);
    reverse[point] = kPresent | chosen;
  }
};

const Tables& TheTables() {
  static const std::unique_ptr<Tables> tables = std::make_unique<Tables>();
  return *tables;
}

void AppendPacked(PackedUtf8 packed, std::string& out) {
  const unsigned length = packed >> 24;
  for (unsigned i = 0; i < length; ++i)
    out += static_cast<char>(packed >> (8 * i));
}

}  // namespace

bool AppendUtf8(std::string_view text, std::string& out) {
  const Tables& tables = TheTables();
  out.reserve(out.size() + text.size() + text.size() / 2);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      // Runs of ASCII, the bulk of most files, go over in one step.
      std::size_t end = pos + 1;
      while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80)
        ++end;
      out.append(text.substr(pos, end - pos));
      pos = end;
      continue;
    }
    PackedUtf8 packed;
    if (IsLeadByte(b)) {
      if (pos + 1 >= text.size()) return false;
      packed = tables.pair[b * 256u + static_cast<unsigned char>(text[pos + 1])];
      pos += 2;
    } else {
      packed = tables.single[b];
      pos += 1;
    }
    if (packed == 0) return false;
    AppendPacked(packed, out);
  }
  return true;
}

namespace {

// Appends a character's bytes as the reverse table holds them.
void AppendCode(std::uint32_t code, std::string& out) {
  if ((code & 0xFFFF) > 0xFF) out += static_cast<char>((code >> 8) & 0xFF);
  out += static_cast<char>(code & 0xFF);
}

// Converts `utf8` to CP932 by table; a character without a CP932 form of its own goes to
// `unwritable(point, bytes)`, which appends what stands for it and says whether to go on.
// False when the text is not UTF-8 or `unwritable` stops.
template <typename Unwritable>
bool ConvertFromUtf8(std::string_view utf8, std::string& out, Unwritable unwritable) {
  const Tables& tables = TheTables();
  out.reserve(out.size() + utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[pos]);
    if (b < 0x80) {
      // Runs of ASCII, the bulk of most files, go over in one step where the table lets
      // ASCII stand for itself.
      std::size_t end = pos;
      while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) < 0x80 &&
             tables.reverse[static_cast<unsigned char>(utf8[end])] != 0)
        ++end;
      out.append(utf8.substr(pos, end - pos));
      if (end > pos) {
        pos = end;
        continue;
      }
      if (!unwritable(b, utf8.substr(pos, 1))) return false;
      ++pos;
      continue;
    }
    std::size_t length;
    std::uint32_t point;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
      point = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      point = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      point = b & 0x07;
    } else {
      return false;  // a stray continuation byte or an overlong lead
    }
    if (pos + length > utf8.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
      const auto c = static_cast<unsigned char>(utf8[pos + i]);
      if ((c & 0xC0) != 0x80) return false;
      point = (point << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and points beyond Unicode are no UTF-8.
    if ((length == 3 && point < 0x800) || (length == 4 && point < 0x10000) || point > 0x10FFFF ||
        (point >= 0xD800 && point <= 0xDFFF)) {
      return false;
    }
    const std::uint32_t code = point < 0x10000 ? tables.reverse[point] : 0;
    if (code != 0) {
      AppendCode(code, out);
    } else if (!unwritable(point, utf8.substr(pos, length))) {
      return false;
    }
    pos += length;
  }
  return true;
}

}  // namespace

bool AppendFromUtf8(std::string_view utf8, std::string& out) {
  return ConvertFromUtf8(utf8, out, [](std::uint32_t, std::string_view) { return false; });
}

bool AppendWritable(std::string_view utf8, std::string& out, WritableCounts& counts,
                    Unwritable unwritable) {
  const Tables& tables = TheTables();
  return ConvertFromUtf8(utf8, out, [&](std::uint32_t point, std::string_view bytes) {
    if (const char32_t own = CodePageLookAlike(point); own != 0 && tables.reverse[own] != 0) {
      AppendCode(tables.reverse[own], out);
      ++counts.changed;
      return true;
    }
    ++counts.unwritable;
    if (unwritable == Unwritable::Escape) AppendEscapedBytes(bytes, out);
    return true;
  });
}

}  // namespace cp932
