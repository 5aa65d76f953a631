/*
 * Checks the table-driven CP932 converters against the library conversions over every single byte,
 * every lead-and-trail pair and every basic-plane character, then the lenient conversion that
 * swaps in look-alikes. The helpers turn each converter's success flag and output into an
 * optional, so both sides compare directly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/CodePage.h"
#include "platform/CodePageTables.h"

namespace {

std::optional<std::string> TableUtf8(const std::string& text) {
  std::string out;
  return cp932::AppendUtf8(text, out) ? std::optional(out) : std::nullopt;
}

std::optional<std::string> TableCp932(const std::string& utf8) {
  std::string out;
  return cp932::AppendFromUtf8(utf8, out) ? std::optional(out) : std::nullopt;
}

// Encodes a basic-plane point as one to three UTF-8 bytes; for example U+00E9 is below 0x800,
// giving 0xC0|3 = 0xC3 and then 0x80|0x29 = 0xA9.
std::string Utf8Of(char32_t point) {
  std::string utf8;
  if (point < 0x80) {
    utf8 += static_cast<char>(point);
  } else if (point < 0x800) {
    utf8 += static_cast<char>(0xC0 | (point >> 6));
    utf8 += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    utf8 += static_cast<char>(0xE0 | (point >> 12));
    utf8 += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (point & 0x3F));
  }
  return utf8;
}

TEST(CodePageTablesTest, EveryByteSequenceConvertsAsTheLibraryConvertsIt) {
  for (unsigned first = 0; first < 256; ++first) {
    const std::string single(1, static_cast<char>(first));
    ASSERT_EQ(TableUtf8(single), cp932::ToUtf8(single)) << first;
    // The condition tests the first byte, so only lead bytes run through all 256 trail bytes.
    for (unsigned second = 0; cp932::IsLeadByte(static_cast<unsigned char>(first)) && second < 256;
         ++second) {
      const std::string pair{static_cast<char>(first), static_cast<char>(second)};
      ASSERT_EQ(TableUtf8(pair), cp932::ToUtf8(pair)) << first << " " << second;
    }
  }
}

TEST(CodePageTablesTest, EveryCharacterOfTheBasicPlaneConvertsBackAsTheLibraryConvertsIt) {
  for (char32_t point = 0; point < 0x10000; ++point) {
    // Surrogates are skipped: Utf8Of would give their encoded form, which is no UTF-8 and is
    // refused, as the next test shows.
    if (point >= 0xD800 && point <= 0xDFFF) continue;
    const std::string utf8 = Utf8Of(point);
    ASSERT_EQ(TableCp932(utf8), cp932::FromUtf8(utf8)) << std::hex << static_cast<unsigned>(point);
  }
}

TEST(CodePageTablesTest, TextThatIsNoUtf8OrBeyondTheCodePageIsRefused) {
  for (const std::string bad : {"\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xE3\x81",
                                "\xF0\x9F\x90\x9F", "a\xFF"}) {
    EXPECT_EQ(TableCp932(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(TableUtf8("\x81"), std::nullopt);  // a lead byte at the end
  EXPECT_EQ(TableCp932("abc\xE3\x81\x82"), std::optional<std::string>("abc\x82\xA0"));
}

}  // namespace

namespace {

// In the last case the fish and the Hangul syllable count as 2 unwritable characters, and the wave
// dash as 1 changed one.
TEST(CodePageTablesTest, TextFromOtherSystemsKeepsTheCodePagesLookAlikesAndLeavesOutTheRest) {
  struct Case {
    const char* utf8;
    const char* kept;   // UTF-8 of what is kept
    const char* shown;  // UTF-8 of the escaped form, as a path would show it
    std::size_t changed;
    std::size_t unwritable;
  };
  const Case cases[] = {
      {"霞ヶ浦〜北浦", "霞ヶ浦～北浦", "霞ヶ浦～北浦", 1, 0},
      {"−‖—¢£¬¦¥‾", "－∥―￠￡￢￤￥￣", "－∥―￠￡￢￤￥￣", 9, 0},
      {"～－∥―￥\\~", "～－∥―￥\\~", "～－∥―￥\\~", 0, 0},
      {"鮎🐟한〜", "鮎～", "鮎🐟한～", 1, 2},
  };
  for (const auto& c : cases) {
    // Both modes must give the same counts; they differ only in whether an unwritable character is
    // dropped or kept escaped.
    for (const auto unwritable : {cp932::Unwritable::LeaveOut, cp932::Unwritable::Escape}) {
      std::string out;
      cp932::WritableCounts counts;
      ASSERT_TRUE(cp932::AppendWritable(c.utf8, out, counts, unwritable)) << c.utf8;
      EXPECT_EQ(counts.changed, c.changed) << c.utf8;
      EXPECT_EQ(counts.unwritable, c.unwritable) << c.utf8;
      if (unwritable == cp932::Unwritable::LeaveOut) {
        EXPECT_EQ(cp932::ToUtf8(out), c.kept) << c.utf8;
      } else {
        EXPECT_EQ(cp932::ToSystemName(out), c.shown) << c.utf8;
      }
    }
  }
  std::string out;
  cp932::WritableCounts counts;
  // A cut or surrogate sequence makes the whole call fail in either mode.
  EXPECT_FALSE(cp932::AppendWritable("\xC3", out, counts, cp932::Unwritable::LeaveOut));
  EXPECT_FALSE(cp932::AppendWritable("\xED\xA0\x80", out, counts, cp932::Unwritable::Escape));
  EXPECT_EQ(TableCp932("〜"), std::nullopt);  // the strict conversion keeps refusing
}

}  // namespace
