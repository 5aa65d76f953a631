#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/StoreJournal.h"
#include "storage/Structure.h"

// The crash journal's bytes: a header naming the data file content it applies to, then one
// record for each batch of accepted changes, appended as they are accepted. A record is its
// checksum, its length and its changes; a record cut short by a crash is told from a whole one
// by its length or its checksum.

// What a journal applies to: the data file as it was opened (a missing file is `exists`
// false with everything else 0) and a hash of the packet the store read its content from.
struct JournalIdentity {
  bool exists = false;
  std::uint64_t size = 0;
  std::int64_t seconds = 0;  // modification time
  std::uint32_t nanoseconds = 0;
  std::uint64_t hash = 0;
  bool operator==(const JournalIdentity&) const = default;
};

constexpr std::size_t kJournalHeaderSize = 45;

std::string JournalHeader(const JournalIdentity& identity);

// Appends the record of one batch to `out`.
void AppendJournalRecord(std::string& out, const ChangeBatch& batch);

struct JournalContent {
  JournalIdentity identity;
  std::vector<ChangeBatch> batches;  // every whole record's
  std::size_t changes = 0;           // in all the batches
  std::size_t wholeLength = 0;       // the header and the whole records: where the next goes
};

// The header's identity; fails with kJournalHeader when the bytes do not begin with a header
// of this form.
JournalIdentity ReadJournalIdentity(std::string_view bytes);

// Reads a whole journal strictly: every record whole and well formed, every change fitting a
// content of `fields` that held `entries` entries when it was opened, except that a last
// record cut short (its head incomplete, running past the end, or failing its checksum with
// nothing but zero bytes after it) is left out. Anything else fails with a JournalError code and
// an empty message. Memory and time grow linearly with the bytes.
JournalContent ReadJournal(std::string_view bytes, const std::vector<Field>& fields,
                           std::uint32_t entries);
