#pragma once

#include <string>
#include <string_view>

// Conversions of whole files' worth of text between CP932 and UTF-8 by table, giving exactly
// what cp932::ToUtf8 and cp932::FromUtf8 give, at memory speed: the C library's converter
// takes seconds for a hundred megabytes. The tables are built from that converter on first use.
namespace cp932 {

// Appends the UTF-8 form of `text` to `out`. False when a character has none; `out` then holds
// the part converted before it.
bool AppendUtf8(std::string_view text, std::string& out);

// Appends the CP932 form of `utf8` to `out`. False when the text is not UTF-8 or holds a
// character without a CP932 form of its own; `out` then holds the part converted before it.
bool AppendFromUtf8(std::string_view utf8, std::string& out);

}  // namespace cp932
