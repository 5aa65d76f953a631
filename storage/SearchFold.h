#pragma once

#include <string>
#include <string_view>

// Folding of CP932 text for finding: two texts that differ only in letter case, in width
// (full-width and half-width letters, digits, spaces, ASCII symbols and katakana) or in kana
// (hiragana and katakana) fold to the same bytes. A voiced or semi-voiced sound mark after a
// kana joins it ("ｶﾞ", "カ゛" and "が" all fold as "ガ"). A compatibility character folds as
// the plain text it stands for ("①" as "1", "㈱" as "(株)", "㌢" as "センチ"), and the small ヶ
// and ヵ as ケ and カ. Control characters fold to kSearchBreak, which no printable character
// folds to. Finding and the season's tallies read text by this one rule.
//
// The folded form is a byte string in which every character starts with a byte below 0x80 or
// at 0xC0 and above, and continues with bytes 0x80-0xBF only: a folded text found inside
// another by byte comparison always starts and ends on character boundaries.
constexpr char kSearchBreak = '\0';

// Appends the folded form of `cp932` to `out`.
void AppendSearchFold(std::string_view cp932, std::string& out);
std::string SearchFold(std::string_view cp932);
