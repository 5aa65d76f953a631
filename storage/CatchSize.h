#pragma once

#include <optional>
#include <string_view>

// One 尺 in centimetres; one 寸 is a tenth of it.
constexpr double kCentimetresPerShaku = 30.3;

// The size a catch's サイズ text gives, in centimetres: a leading number (digits of either
// width, with an optional decimal point) and its unit, cm, mm, センチ or 尺 (of either width
// and letter case; "1尺2寸" reads as 1.2 尺). Blanks may stand before the number and between
// it and its unit; anything but a second size may follow the unit. Text folds as for finding,
// so "㎝" and "㌢" are centimetres too. nullopt for any other text: a number without a unit, a
// text that does not start with a number, a size of 0, a range of sizes ("30cm～35cm",
// "30～35cm", "30-35cm"). Nothing is guessed.
std::optional<double> CatchSizeCentimetres(std::string_view cp932);
