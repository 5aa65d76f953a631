#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/StoreJournal.h"
#include "storage/Structure.h"

// The crash journal's bytes: a header naming the data file content it applies to, then one
// record for each batch of accepted changes, appended as they are accepted, and a record naming
// the bytes a save is about to write. An update or a deletion keeps the entry's values as the
// run opened it, so that a file changed since can still take the changes (the earlier form of
// the journal, still read, kept only places). A record is its checksum, its length and its
// payload; a record cut short by a crash is told from a whole one by its length or its
// checksum, and from a damaged one by its being the last: its payload runs on to where the
// written bytes end.

// What a journal applies to: the data file as it was opened (a missing file is `exists`
// false with everything else 0) and a hash of the packet the store read its content from. The
// modification time is kept for the record only: a journal fits a file of the same bytes,
// whatever a backup or a sync tool did to its time.
struct JournalIdentity {
  bool exists = false;
  std::uint64_t size = 0;
  std::int64_t seconds = 0;  // modification time
  std::uint32_t nanoseconds = 0;
  std::uint64_t hash = 0;
  bool operator==(const JournalIdentity&) const = default;
};

// Whether a journal of `journal` applies to the content `current` was read from.
bool SameContent(const JournalIdentity& journal, const JournalIdentity& current);

// The data file a save was about to write: its size and the hash of its bytes.
struct SavedResult {
  std::uint64_t size = 0;
  std::uint64_t hash = 0;
  bool operator==(const SavedResult&) const = default;
};

constexpr std::size_t kJournalHeaderSize = 45;

std::string JournalHeader(const JournalIdentity& identity);

// Appends the record of one batch to `out`.
void AppendJournalRecord(std::string& out, const ChangeBatch& batch);
// Appends the record of a save about to write a file of this size and hash.
void AppendSavedRecord(std::string& out, const SavedResult& save);
SavedResult SavedResultOf(std::string_view bytes);

struct JournalContent {
  JournalIdentity identity;
  std::vector<ChangeBatch> batches;  // every whole record's
  std::size_t changes = 0;           // in all the batches
  std::size_t wholeLength = 0;       // the header and the whole records: where the next goes
  // Where the save records stand: each after that many batches.
  std::vector<std::pair<std::size_t, SavedResult>> saves;
  // A record before the written end is damaged: the records from `wholeLength` on are not
  // read, and the journal must be kept whole.
  bool damaged = false;
  // Written in the form whose updates and deletions keep the entry's values as the run
  // opened it (false for the earlier form, which kept none).
  bool keepsOpened = true;
};

// The header's identity; fails with kJournalHeader when the bytes do not begin with a header
// of this form.
JournalIdentity ReadJournalIdentity(std::string_view bytes);

// Reads a journal: every whole record well formed, every change fitting a content of `fields`
// that held `entries` entries when it was opened (nullopt: a content other than the one the
// journal was written for, whose places are unknown: only the values are checked). A last record
// cut short is left out: its head incomplete, or its payload, read regardless of its length,
// running on past the written bytes (a record whose length lies within the bytes but whose checksum
// fails was written into a file already extended, so zero bytes at the end count as never written).
// A record that runs past the end or fails its checksum while its payload ends, or stops making
// sense, within the written bytes, or is followed by written bytes, is damage: the records before
// it are read and `damaged` is set. A record with a right checksum that does not decode or fit, or
// a header that is not one, fails with a JournalError code and an empty message. Memory and time
// grow linearly with the bytes.
JournalContent ReadJournal(std::string_view bytes, const std::vector<Field>& fields,
                           std::optional<std::uint32_t> entries);

// Whether the bytes cannot hold a record: nothing but zero bytes, or a header of either form,
// whole or cut short, with nothing written after it. A crash while the journal was created
// leaves such a file, and nothing is lost with it.
bool HoldsNoRecord(std::string_view bytes);

// Where each record of a well-framed journal begins, by the lengths its records give; the
// places a damage test or a fuzz seed aims at.
std::vector<std::size_t> JournalRecordStarts(std::string_view bytes);

// The save a journal's very last bytes name, when they are a whole save record: a save about
// to write this content was under way when the run ended. Reads only the records' framing.
std::optional<SavedResult> FinalSave(std::string_view bytes);
// Whether that save finished: its record stands twice at the end, the second written once the
// new file had taken the data file's place.
bool SaveFinished(std::string_view bytes);
