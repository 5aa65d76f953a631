// The crash journal's reader on hostile bytes. The first byte chooses how the rest is taken:
// 0 as it stands, so that framing, checksums and torn ends are tried; otherwise with every
// checksum the framing reaches made right first, so that the changes inside are tried too.
// Whatever the reader accepts must replay onto the store it was read for, leave the store
// with the entries the changes add up to, and write and read back to the same records. Damage
// is only ever found before bytes that were written, and a journal read whole has nothing but
// a torn record after its whole ones, whose payload runs on to the written end (a journal of
// the earlier form, written in the current one, reads back the same). Read for a
// file another program changed since, whatever the reader accepts merges onto the store.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/JournalCatchLog.h"
#include "platform/Failure.h"
#include "storage/ContentHash.h"
#include "storage/JournalChanges.h"
#include "storage/JournalFormat.h"
#include "storage/RecordStore.h"

namespace {

void Require(bool property) {
  if (!property) std::abort();
}

// Puts the right checksum into the header and every record the lengths lead to.
void Seal(std::string& bytes) {
  const std::size_t sum = kJournalHeaderSize - 8;
  if (bytes.size() < kJournalHeaderSize) return;
  WriteLittleEndian(bytes.data() + sum, ContentHash(std::string_view(bytes).substr(0, sum)), 8);
  for (std::size_t at = kJournalHeaderSize; bytes.size() - at >= 12;) {
    const auto length = ReadLittleEndian(bytes.data() + at + 8, 4);
    if (length > bytes.size() - at - 12) return;
    WriteLittleEndian(bytes.data() + at,
                      ContentHash(std::string_view(bytes).substr(at + 8, 4 + length)), 8);
    at += 12 + length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] != 0) Seal(bytes);
  {
    // Read for a file another program changed since, the records' changes merge without fault.
    RecordStore changed("cdsFish", kJournalCatchLog);
    JournalContent unplaced;
    try {
      unplaced = ReadJournal(bytes, changed.Fields(), std::nullopt);
    } catch (const Failure& failure) {
      Require(failure.Code() >= kJournalHeader && failure.Code() <= kJournalChange);
    }
    ChangeBatch made;
    try {
      changed.ApplyMerged(OwnChangesOf(unplaced.batches), made);
    } catch (const Failure&) {
      Require(false);
    }
  }
  RecordStore store("cdsFish", kJournalCatchLog);
  JournalContent journal;
  try {
    journal = ReadJournal(bytes, store.Fields(), static_cast<std::uint32_t>(store.EntryCount()));
  } catch (const Failure& failure) {
    Require(failure.Code() >= kJournalHeader && failure.Code() <= kJournalChange);
    return 0;
  }
  Require(journal.wholeLength >= kJournalHeaderSize && journal.wholeLength <= bytes.size());
  const std::size_t writtenEnd = bytes.find_last_not_of('\0') + 1;
  Require(!journal.damaged || journal.wholeLength < writtenEnd);
  std::string again = JournalHeader(journal.identity);
  std::size_t changes = 0;
  long entries = store.EntryCount();
  const auto opened = static_cast<std::uint32_t>(entries);
  auto save = journal.saves.begin();
  const auto putSaves = [&](std::size_t batches) {
    for (; save != journal.saves.end() && save->first == batches; ++save)
      AppendSavedRecord(again, save->second);
  };
  for (std::size_t b = 0; b < journal.batches.size(); ++b) {
    putSaves(b);
    const ChangeBatch& batch = journal.batches[b];
    AppendJournalRecord(again, batch);
    changes += batch.size();
    for (const StoreChange& change : batch)
      entries += change.kind == ChangeKind::Insert     ? 1
                 : change.kind == ChangeKind::Deletion ? -1
                                                       : 0;
    try {
      store.ApplyAccepted(batch);
    } catch (const Failure&) {
      Require(false);
    }
  }
  putSaves(journal.batches.size());
  Require(save == journal.saves.end());
  Require(changes == journal.changes && store.EntryCount() == entries);
  if (journal.keepsOpened) {
    Require(again == bytes.substr(0, journal.wholeLength));
  } else {
    // The earlier form is read, never written: written in the current one, it reads the same.
    const JournalContent current = ReadJournal(again, store.Fields(), opened);
    Require(current.batches == journal.batches && current.saves == journal.saves);
  }
  return 0;
}
