#pragma once

// Pairs of texts that finding and the season's tallies take as one: the first as a catch log
// holds it, the second as a user types it.
struct FoldCase {
  const char* stored;
  const char* typed;
};

inline constexpr FoldCase kFoldCases[] = {
    {"ＹＡＭＡＭＥ", "yamame"},   // width and case
    {"ｲﾜﾅ", "いわな"},            // width and kana
    {"ｶﾞﾗﾊﾟｺﾞｽ", "ガラパゴス"},   // sound marks join their kana
    {"奥只見　川", "奥只見 川"},  // full-width space
    {"２５㎝", "25cm"},           // squared unit
    {"30㌢", "30センチ"},         // squared kana unit
    {"①号", "1号"},               // circled number
    {"⑫番", "12番"},              // circled number of two digits
    {"Ⅱ型", "II型"},              // Roman numeral
    {"ⅳ", "IV"},                  // small Roman numeral, case ignored
    {"㈱釣り堀", "(株)釣り堀"},   // parenthesised ideograph
    {"℡", "TEL"},                 // telephone sign
    {"№3", "No3"},                // numero sign
    {"霞ヶ浦", "霞ケ浦"},         // small ヶ
    {"三ヵ所", "三カ所"},         // small ヵ
    {"待つ…", "待つ..."},         // ellipsis
    {"\xEF\xA8\x90", "塚"},       // a kanji's compatibility form (U+FA10)
};
