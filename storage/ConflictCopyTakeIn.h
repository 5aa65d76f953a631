#pragma once

#include <optional>
#include <string>
#include <vector>

class CrashJournal;
class RecordStore;

// An entry's values in the log's field order; an absent value differs from an empty one.
using EntryValues = std::vector<std::optional<std::string>>;

// The entries of the conflict copy at `copyPath` (CP932) that the open catch log `store` does
// not hold, compared by all values and counting duplicates. An entry both sides edited is in
// the log as one side has it and in the copy as the other: the copy's is among them. Fails
// when the copy cannot be read.
std::vector<EntryValues> EntriesMissingFrom(const RecordStore& store, const std::string& copyPath);

// Adds the entries to the log, each as the window adds one (appended, posted, accepted), and
// flushes them to `journal`. No entry of the log is changed or removed.
void AddEntries(RecordStore& store, CrashJournal& journal, const std::vector<EntryValues>& entries);

// Moves a conflict copy whose entries are in the log to a hidden name of its own beside it,
// which no open dialog lists and nothing replaces; gives that path (CP932), or an empty one
// when it could not be moved and stays where it was.
std::string SetConflictCopyAside(const std::string& copyPath);
