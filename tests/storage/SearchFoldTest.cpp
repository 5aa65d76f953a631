#include <gtest/gtest.h>

#include "platform/MessageText.h"
#include "storage/CompatibilityForms.h"
#include "storage/SearchFold.h"
#include "tests/storage/FoldCases.h"

namespace {

std::string Folded(const char* utf8) {
  return SearchFold(Cp932(utf8));
}

}  // namespace

TEST(SearchFoldTest, TextsThatDifferInCaseWidthOrKanaFoldAlike) {
  struct Case {
    const char* a;
    const char* b;
  };
  const Case cases[] = {
      {"Yamame", "yAMAME"},         // ASCII case
      {"ＹＡＭＡＭＥ", "yamame"},   // full-width capitals
      {"ｙａｍａｍｅ", "YAMAME"},   // full-width small letters
      {"４５ｃｍ", "45CM"},         // full-width digits
      {"ヤマメ", "ﾔﾏﾒ"},            // half-width katakana
      {"やまめ", "ヤマメ"},         // hiragana and katakana
      {"ガ", "ｶﾞ"},                 // voiced mark joins a half-width kana
      {"パ", "ﾊﾟ"},                 // semi-voiced mark
      {"が", "カ゛"},               // full-width mark after a full-width kana
      {"ヴ", "ｳﾞ"},                 // ウ with its voiced mark
      {"ぁゃっ", "ｧｬｯ"},            // small kana
      {"ー「。」", "ｰ｢｡｣"},         // long vowel mark and punctuation
      {"奥只見　川", "奥只見 川"},  // full-width space
      {"（１）－＃", "(1)-#"},      // full-width symbols
      {"ΑΒΓ", "αβγ"},               // Greek letter case
      {"ДЁЯ", "дёя"},               // Cyrillic letter case, across the gap of the row
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Folded(c.a), Folded(c.b)) << c.a << " / " << c.b;
  }
}

TEST(SearchFoldTest, TheCasesFindingAndTheSeasonShareFoldAlike) {
  for (const FoldCase& c : kFoldCases) {
    EXPECT_EQ(Folded(c.stored), Folded(c.typed)) << c.stored << " / " << c.typed;
  }
}

TEST(SearchFoldTest, EachCompatibilityCharacterFoldsAsItsPlainText) {
  // Both codes of a kanji the code page has twice, and its plain code.
  EXPECT_EQ(SearchFold("\xED\x80"), SearchFold("\x92\xCB"));
  EXPECT_EQ(SearchFold("\xFA\x9C"), SearchFold("\x92\xCB"));
  EXPECT_EQ(SearchFold("\xFA\x58"), Folded("(株)"));  // the second code of ㈱
  // Every form is plain: none of its characters has a form of its own, so one level of
  // folding is enough.
  int forms = 0;
  for (unsigned code = 0x8140; code <= 0xFCFC; ++code) {
    const auto form = CompatibilityForm(static_cast<std::uint16_t>(code));
    if (!form) continue;
    ++forms;
    const std::string bytes{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    EXPECT_EQ(SearchFold(bytes), SearchFold(*form)) << std::hex << code;
    for (std::size_t pos = 0; pos + 1 < form->size(); ++pos) {
      const auto lead = static_cast<unsigned char>((*form)[pos]);
      if (lead < 0x81) continue;
      const auto pair =
          static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>((*form)[pos + 1]));
      EXPECT_FALSE(CompatibilityForm(pair)) << std::hex << code;
      ++pos;
    }
  }
  EXPECT_GT(forms, 100);
}

TEST(SearchFoldTest, TextsThatDifferInMeaningStayApart) {
  struct Case {
    const char* a;
    const char* b;
  };
  const Case cases[] = {
      {"カ", "ガ"},                  // voiced and plain
      {"ハ", "パ"},                  // semi-voiced and plain
      {"ア゛", "ア"},                // a mark that joins nothing stays
      {"鮎", "鯰"},                  // kanji are compared as they are
      {"ab", "a b"},                 // spaces count
      {"ソ", "ゾ"},   {"ヶ", "ゲ"},  // small ヶ is ケ, not its voiced kana
      {"⑫", "1 2"},                  // a circled number is one number
  };
  for (const Case& c : cases) {
    EXPECT_NE(Folded(c.a), Folded(c.b)) << c.a << " / " << c.b;
  }
}

TEST(SearchFoldTest, AFoldedTextIsFoundOnlyOnCharacterBoundaries) {
  // "ソ" is 0x83 0x5C and "表" is 0x95 0x5C: their second byte is the ASCII backslash, and
  // "ア" (0x83 0x41) ends in "A". None of them may match the ASCII character.
  for (const char* text : {"ソ", "表", "ア", "ｱ"}) {
    const std::string folded = Folded(text);
    EXPECT_EQ(folded.find('\\'), std::string::npos) << text;
    EXPECT_EQ(folded.find('a'), std::string::npos) << text;
    EXPECT_EQ(folded.find('A'), std::string::npos) << text;
  }
  // Every folded character starts with a byte that no continuation byte can be.
  const std::string folded = SearchFold(Cp932("鮎ﾔﾏﾒ山女魚abc") + "\x81");  // a lone lead byte
  for (std::size_t pos = 0; pos < folded.size(); ++pos) {
    const auto byte = static_cast<unsigned char>(folded[pos]);
    if (byte >= 0x80 && byte < 0xC0) {
      ASSERT_GT(pos, 0u);
      EXPECT_GE(static_cast<unsigned char>(folded[pos - 1]), 0x80) << pos;
    }
  }
}

TEST(SearchFoldTest, ControlCharactersBreakTheText) {
  EXPECT_EQ(Folded("a\r\nb"), std::string("a") + kSearchBreak + kSearchBreak + "b");
  EXPECT_EQ(Folded("a\tb").find(' '), std::string::npos);
}

TEST(SearchFoldTest, EveryPairOfBytesFoldsIntoWholeCharacters) {
  // Each byte pair, and each byte alone at the end of a text: a lone lead byte, a trail byte
  // standing where a character should start, a half-width sound mark with nothing before it.
  std::string text;
  for (int first = 0; first < 0x100; ++first) {
    for (int second = 0; second < 0x100; ++second) {
      text.assign({static_cast<char>(first), static_cast<char>(second)});
      for (const std::string& folded : {SearchFold(text), SearchFold(text.substr(0, 1))}) {
        std::size_t pos = 0;
        while (pos < folded.size()) {
          const auto lead = static_cast<unsigned char>(folded[pos]);
          ASSERT_FALSE(lead >= 0x80 && lead < 0xC0) << first << " " << second;
          const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
          ASSERT_LE(pos + length, folded.size()) << first << " " << second;
          for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(folded[pos + i]);
            ASSERT_TRUE(next >= 0x80 && next < 0xC0) << first << " " << second;
          }
          pos += length;
        }
      }
    }
  }
}
