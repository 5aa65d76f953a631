#pragma once

#include <optional>
#include <string>
#include <string_view>

// Values a spreadsheet would take as a formula (starting with "=", "+", "-" or "@", or with a
// tab or CR, which some spreadsheets skip before looking) are written as a formula whose result
// is the value as text: =1+1 as ="=1+1". A spreadsheet then shows =1+1 and runs nothing of it:
// a leading apostrophe would protect it too, but spreadsheets show that apostrophe from a CSV
// file. A line break inside a formula's string constant makes spreadsheets show the formula
// itself, so CR and LF are written as CHAR(13) and CHAR(10); and as some spreadsheets refuse
// string constants longer than 255 characters, a long run is written as several constants. The
// parts are joined by "&". Reading undoes exactly this, so that values go out and come back
// the same.
namespace csv {

bool NeedsFormulaGuard(std::string_view text);

// Appends the guarded form of a CP932 `text` that needs it.
void AppendFormulaGuarded(std::string_view text, std::string& out);

// The value a guarded text stands for; nullopt for a text that is no guarded value.
std::optional<std::string> FormulaUnguarded(std::string_view text);

}  // namespace csv
