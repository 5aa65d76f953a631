#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The plain text that one double-byte CP932 character stands for, when the code page also has
// that text in plain characters: circled and Roman numerals (① is "1", Ⅱ is "II"), squared
// units and words (㎝ is "cm", ㌢ is "センチ"), parenthesised and circled ideographs (㈱ is
// "(株)"), … as "...", and the second code the code page gives some symbols and kanji (the
// kanji at 0xED40 and at 0xFA5C are one). nullopt for any other character.
std::optional<std::string_view> CompatibilityForm(std::uint16_t code);
