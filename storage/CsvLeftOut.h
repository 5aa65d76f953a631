#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The columns of a CSV file that the catch log has no place for (a water temperature, a
// spreadsheet's row numbers) are left out of the import, and the user is told which, once. A
// title that looks meant for one of the grid's columns (魚名, サイズ（cm）, Name) is named with
// that column, so that a misspelt title is not taken for a column to leave out.
namespace csv {

// The message (CP932) naming the columns of `header` whose bits are set in `leftOut`; empty
// when no bit is set.
std::string LeftOutMessage(const std::vector<std::string>& header, std::uint64_t leftOut);

}  // namespace csv
