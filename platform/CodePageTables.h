#pragma once

#include <cstddef>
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

// What AppendWritable made of the characters CP932 lacks under their own code point.
struct WritableCounts {
  std::size_t changed = 0;     // written as the code page's look-alike (platform/LookAlike.h)
  std::size_t unwritable = 0;  // without one
};

enum class Unwritable {
  LeaveOut,  // dropped: what a query typed or pasted keeps of its text
  Escape,    // written as cp932::FromSystemName escapes them, so that ToQt shows them again;
             // such text must never be stored as a value
};

// Appends the CP932 form of text from outside the program as its writer meant it: a character
// that other systems write for one of the code page's own is written as that one, and a
// character without any counterpart is left out or escaped; both are counted in `counts`.
// False only when the text is not UTF-8; `out` then holds the part converted before it.
bool AppendWritable(std::string_view utf8, std::string& out, WritableCounts& counts,
                    Unwritable unwritable);

}  // namespace cp932
