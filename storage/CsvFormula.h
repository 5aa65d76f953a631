#pragma once

#include <optional>
#include <string>
#include <string_view>

// Values a spreadsheet would take as a formula (starting with "=", "+", "-" or "@", or with a
// tab or CR, which some spreadsheets skip before looking) are written as a formula whose result
// is the value as text: =1+1 as ="=1+1". A spreadsheet then shows =1+1 and runs nothing of it:
// a leading apostrophe would protect it too, but spreadsheets show that apostrophe from a CSV
// file. String constants longer than 255 characters are refused by some spreadsheets, so a long
// value is written as constants of at most 255 characters joined by "&". Reading undoes exactly
// this, so that values go out and come back the same.
namespace csv {

bool NeedsFormulaGuard(std::string_view text);

// Appends the guarded form of a CP932 `text` that needs it.
void AppendFormulaGuarded(std::string_view text, std::string& out);

// The value a guarded text stands for; nullopt for a text that is no guarded value.
std::optional<std::string> FormulaUnguarded(std::string_view text);

}  // namespace csv
