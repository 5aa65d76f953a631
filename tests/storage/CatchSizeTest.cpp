/*
 * Checks CatchSizeCentimetres, which reads a Cp932 size text into centimetres or gives no value. A
 * number must open the text, after optional spaces, and carry a unit: centimetre and millimetre
 * spellings in any width, or shaku optionally followed by sun. Texts with no unit, a prefix, a
 * zero, a trailing number, a range or an overflowing value give no value rather than a guess.
 */
#include <gtest/gtest.h>

#include "platform/MessageText.h"
#include "storage/CatchSize.h"

TEST(CatchSizeTest, ReadsALeadingNumberWithItsUnit) {
  struct Case {
    const char* text;
    std::optional<double> centimetres;
  };
  const Case cases[] = {
      {"32cm", 32},
      {"32 cm", 32},
      {" 32CM", 32},
      {"21.5cm", 21.5},
      {"３２ｃｍ", 32},
      {"２１．５ｃｍ", 21.5},
      {"32センチ", 32},
      {"32ｾﾝﾁ", 32},
      {"32センチメートル", 32},
      {"32㎝", 32},
      {"320mm", 32},
      {"320ＭＭ", 32},
      {"320㎜", 32},
      {"30㌢", 30},
      {"30 ㌢", 30},
      {"1尺", 30.3},
      {"1.5尺", 45.45},
      {"１尺２寸", 36.36},
      {"1尺 2寸", 36.36},
      {"32cm 1.2kg", 32},  // anything may follow the unit
      {"32cm(推定)", 32},
      // What cannot be read is never guessed.
      {"32", std::nullopt},
      {"", std::nullopt},
      {"約32cm", std::nullopt},
      {"大きい", std::nullopt},
      {"32m", std::nullopt},
      {"0cm", std::nullopt},
      {"32cm5", std::nullopt},
      {"1尺2", std::nullopt},
      {"cm", std::nullopt},
      {".5cm", std::nullopt},
      // A range is never read as one size, whichever end has the unit.
      {"30cm～35cm", std::nullopt},
      {"30～35cm", std::nullopt},
      {"30cm-35cm", std::nullopt},
      {"30 - 35cm", std::nullopt},
      {"30cm ～ 35", std::nullopt},
      {"３０ｃｍ－３５ｃｍ", std::nullopt},
      {"1尺～1尺2寸", std::nullopt},
      {"99999999999cm", std::nullopt},
  };
  // The mixed shaku-and-sun cases expect 36.36: 30.3 for one shaku plus 6.06 for two sun, so a sun
  // counts 3.03 cm. Values are compared within 1e-9.
  for (const Case& c : cases) {
    const auto read = CatchSizeCentimetres(Cp932(c.text));
    ASSERT_EQ(read.has_value(), c.centimetres.has_value()) << c.text;
    if (read) {
      EXPECT_NEAR(*read, *c.centimetres, 1e-9) << c.text;
    }
  }
}
