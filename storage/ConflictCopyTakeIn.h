#pragma once

#include <cstddef>
#include <string>

class CrashJournal;
class RecordStore;

// Adds to the open catch log `store` every entry of the conflict copy at `copyPath` (CP932)
// that the log does not hold, compared by all values and counting duplicates, each as the
// window adds one: appended, posted, accepted and flushed to `journal`. An entry both sides
// edited is in the log as one side has it and in the copy as the other: both are kept. No
// entry of the log is changed or removed. Gives the number added; fails, having added none,
// when the copy cannot be read.
std::size_t TakeInConflictCopy(RecordStore& store, CrashJournal& journal,
                               const std::string& copyPath);

// Moves a conflict copy whose entries are in the log to a hidden name of its own beside it,
// which no open dialog lists and nothing replaces; gives that path (CP932), or an empty one
// when it could not be moved and stays where it was.
std::string SetConflictCopyAside(const std::string& copyPath);
