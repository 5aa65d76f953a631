#pragma once

// Characters that other systems write in place of one of the code page's own: the input
// method's WAVE DASH for ～, the JIS mapping's MINUS SIGN for －, EM DASH for ―, DOUBLE
// VERTICAL LINE for ∥, the Latin-1 cent, pound, not and broken-bar signs for their full-width
// forms, and the YEN SIGN and OVERLINE of the Japanese Roman set for ￥ and ￣ (not for the
// bytes 0x5C and 0x7E, which this program shows as "\" and "~"). One table, used wherever text
// from outside enters the program, so that every window keeps the same characters.
namespace cp932 {

// The code point of the code page's character that users see as the same as `point`, or 0
// when `point` is none of the characters above.
char32_t CodePageLookAlike(char32_t point);

}  // namespace cp932
