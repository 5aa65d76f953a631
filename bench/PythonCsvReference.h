#pragma once

#include <optional>
#include <string>

// The reference for the CSV export: Python's csv module writing the same rows, the way the
// export writes them (a temporary file, flushed to the disk, renamed over the target, the
// folder flushed), so that only the writing is compared.
namespace bench {

// Whether python3 can be run here.
bool HavePython();

// Has Python read the rows of the CSV file `source` (in `encoding`, a Python codec name, before
// the clock starts) and write them to `target`; gives the seconds the writing took, or nullopt
// when Python failed. `folder` takes the script.
std::optional<double> PythonCsvWrite(const std::string& folder, const std::string& source,
                                     const std::string& target, const std::string& encoding);

// Whether the two files hold the same bytes, so that the two writers did the same work.
bool SameBytes(const std::string& a, const std::string& b);

}  // namespace bench
