#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "storage/EntryLayout.h"
#include "storage/TableContent.h"

// One change a record store made, as much as is needed to make it again on the same content:
// where it was made (the 0-based place in store order at that moment: the end for an insert)
// and, for an insert or a modification, the entry's values afterwards; for a modification or
// a deletion also the entry's values as the run opened them, so that the change can be made
// on a content another program changed since, as the save's merge does.
struct StoreChange {
  ChangeKind kind = ChangeKind::Insert;
  std::uint32_t position = 0;
  EntryValues values;         // empty for a deletion
  std::vector<bool> written;  // modification: large objects written with text, never shared
  // Modification, deletion: the entry's values when the run opened the file; nullopt for an
  // entry the run added, and where the journal's form did not keep them.
  std::optional<EntryValues> opened;
  bool operator==(const StoreChange&) const = default;
};

// The changes one AcceptAllChanges made final, in the order they were made.
using ChangeBatch = std::vector<StoreChange>;

// Whether `change` can be made on a content of these fields holding `entries` entries: its
// place exists (an insert goes to the end), and every value is one the store itself could
// hold. When it can, `entries` becomes the count after it.
bool ChangeFits(const StoreChange& change, const std::vector<Field>& fields,
                std::uint32_t& entries);

// Codes of a journal that cannot be read or does not fit (with an empty message text).
enum JournalError : int {
  kJournalHeader = 201,  // not a journal, or one of another form
  kJournalRecord = 202,  // a whole record that does not decode, or damage before the end
  kJournalChange = 203,  // a change whose place or values do not fit the content
};

// What a record store tells the journal that keeps its accepted changes safe until the save.
class StoreJournal {
 public:
  // Open is about to read its content from a packet (the data file's bytes, or the fallback
  // packet when the file is missing or empty) whose ContentHash is `packetHash`; `fileName` is
  // the store's FileName.
  virtual void Opened(std::string_view fileName, std::uint64_t packetHash) = 0;
  // Changes have been accepted; never throws.
  virtual void Accepted(ChangeBatch batch) = 0;
  // Close is about to write these bytes as the data file; never throws.
  virtual void Saving(std::string_view /*bytes*/) {}
  // Close has written the data file.
  virtual void Saved() = 0;
  // Close had nothing to write.
  virtual void Unchanged() {}

 protected:
  ~StoreJournal() = default;
};
