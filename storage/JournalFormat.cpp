#include "storage/JournalFormat.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/Failure.h"
#include "storage/ContentHash.h"

namespace {

// The form that keeps, with each update and deletion, the entry's values as the run opened
// it; the earlier form, without them, is still read.
constexpr char kMagic[8] = {'\x89', 'T', 'J', '2', '\r', '\n', '\x1A', '\n'};
constexpr char kEarlierMagic[8] = {'\x89', 'T', 'J', 'L', '\r', '\n', '\x1A', '\n'};
constexpr unsigned kOpenedKept = 1;
constexpr std::size_t kRecordHead = 12;  // checksum (8) and length (4)
constexpr std::size_t kSmallestChange = 5;
constexpr std::size_t kSaveRecord = 20;  // a count of 0, then the size and the hash
constexpr unsigned kPresent = 1;
constexpr unsigned kWritten = 2;
// Not a JournalError: the bytes ended inside a record, which can only be a torn tail's.
constexpr int kRanOut = -1;

[[noreturn]] void Fail(int code) {
  throw Failure(code, std::string());
}

void Put(std::string& out, std::uint64_t value, std::size_t size) {
  const std::size_t at = out.size();
  out.resize(at + size);
  WriteLittleEndian(out.data() + at, value, size);
}

// Reads fixed-size numbers and byte runs from a span, failing with its code at its end.
class Cursor {
 public:
  Cursor(std::string_view bytes, int code) : bytes_(bytes), code_(code) {}
  std::uint64_t Number(std::size_t size) {
    const auto at = Take(size);
    return ReadLittleEndian(at.data(), size);
  }
  std::string_view Take(std::size_t size) {
    Need(size);
    const auto taken = bytes_.substr(0, size);
    bytes_.remove_prefix(size);
    used_ += size;
    return taken;
  }
  void Need(std::size_t size) const {
    if (size > bytes_.size()) Fail(code_);
  }
  std::size_t Left() const { return bytes_.size(); }
  std::size_t Used() const { return used_; }

 private:
  std::string_view bytes_;
  int code_;
  std::size_t used_ = 0;
};

void PutOpened(std::string& out, const StoreChange& change) {
  if (change.kind == ChangeKind::Insert) return;
  Put(out, change.opened ? kOpenedKept : 0, 1);
  if (!change.opened) return;
  Put(out, change.opened->size(), 2);
  for (const auto& value : *change.opened) {
    Put(out, value ? kPresent : 0, 1);
    if (!value) continue;
    Put(out, value->size(), 4);
    out += *value;
  }
}

void PutChange(std::string& out, const StoreChange& change) {
  Put(out, static_cast<std::uint8_t>(change.kind), 1);
  Put(out, change.position, 4);
  PutOpened(out, change);
  if (change.kind == ChangeKind::Deletion) return;
  Put(out, change.values.size(), 2);
  for (std::size_t f = 0; f < change.values.size(); ++f) {
    const auto& value = change.values[f];
    const bool written = f < change.written.size() && change.written[f];
    Put(out, (value ? kPresent : 0) | (written ? kWritten : 0), 1);
    if (!value) continue;
    Put(out, value->size(), 4);
    out += *value;
  }
}

EntryValues ReadOpened(Cursor& payload, std::size_t fieldCount) {
  if (payload.Number(2) != fieldCount) Fail(kJournalChange);
  payload.Need(fieldCount);
  EntryValues values(fieldCount);
  for (auto& value : values) {
    const auto flags = payload.Number(1);
    if (flags > kPresent) Fail(kJournalRecord);
    if (flags & kPresent) value.emplace(payload.Take(payload.Number(4)));
  }
  return values;
}

StoreChange ReadChange(Cursor& payload, std::size_t fieldCount, bool keepsOpened) {
  StoreChange change;
  const auto kind = payload.Number(1);
  if (kind != 2 && kind != 4 && kind != 8) Fail(kJournalRecord);
  change.kind = static_cast<ChangeKind>(kind);
  change.position = static_cast<std::uint32_t>(payload.Number(4));
  if (keepsOpened && change.kind != ChangeKind::Insert) {
    const auto kept = payload.Number(1);
    if (kept > kOpenedKept) Fail(kJournalRecord);
    if (kept == kOpenedKept) change.opened = ReadOpened(payload, fieldCount);
  }
  if (change.kind == ChangeKind::Deletion) return change;
  if (payload.Number(2) != fieldCount) Fail(kJournalChange);
  // Each field takes at least its flag byte.
  payload.Need(fieldCount);
  change.values.resize(fieldCount);
  if (change.kind == ChangeKind::Modification) change.written.resize(fieldCount);
  for (std::size_t f = 0; f < fieldCount; ++f) {
    const auto flags = payload.Number(1);
    if (flags > (kPresent | kWritten) || flags == kWritten) Fail(kJournalRecord);
    if (flags & kWritten) {
      if (change.kind != ChangeKind::Modification) Fail(kJournalRecord);
      change.written[f] = true;
    }
    if (flags & kPresent) change.values[f].emplace(payload.Take(payload.Number(4)));
  }
  return change;
}

// What the records are read against: the journal's form, and the number of entries of the
// content its changes were made on, when that content is the one at hand (nullopt: another
// content, whose places are unknown, so only the values are checked).
struct Reading {
  bool keepsOpened = true;
  std::optional<std::uint32_t> entries;
};

// Whether the change fits the content as the changes before left it.
bool Fits(const StoreChange& change, const std::vector<Field>& fields, Reading& reading) {
  if (reading.entries) return ChangeFits(change, fields, *reading.entries);
  if (change.kind != ChangeKind::Insert && change.position == 0xFFFFFFFFu) return false;
  std::uint32_t somewhere =
      change.kind == ChangeKind::Insert ? change.position : change.position + 1;
  return ChangeFits(change, fields, somewhere);
}

// One record's payload: a batch of changes, each fitting the content as the ones before left
// it, or a save's result. Fails with the cursor's code where the bytes end first.
struct Payload {
  ChangeBatch batch;
  std::optional<SavedResult> save;
};

Payload ReadPayload(Cursor& payload, const std::vector<Field>& fields, Reading& reading) {
  Payload read;
  const auto count = payload.Number(4);
  if (count == 0) {
    SavedResult save;
    save.size = payload.Number(8);
    save.hash = payload.Number(8);
    read.save = save;
    return read;
  }
  payload.Need(count * kSmallestChange);
  read.batch.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    read.batch.push_back(ReadChange(payload, fields.size(), reading.keepsOpened));
    if (!Fits(read.batch.back(), fields, reading)) Fail(kJournalChange);
  }
  return read;
}

// Whether the record at `at`, which runs past the end or fails its checksum, is damage rather
// than a torn tail: its payload, read on regardless of its length, stops (whole, or making no
// sense) at or before `writtenEnd`, within what was written, rather than running on to its end.
bool IsDamage(std::string_view bytes, std::size_t at, std::size_t writtenEnd,
              const std::vector<Field>& fields, Reading reading) {
  const std::size_t start = at + kRecordHead;
  Cursor payload(bytes.substr(start), kRanOut);
  try {
    ReadPayload(payload, fields, reading);
  } catch (const Failure& failure) {
    if (failure.Code() == kRanOut) return false;
  }
  return start + payload.Used() <= writtenEnd;
}

}  // namespace

bool SameContent(const JournalIdentity& journal, const JournalIdentity& current) {
  return journal.exists == current.exists && journal.size == current.size &&
         journal.hash == current.hash;
}

std::string JournalHeader(const JournalIdentity& identity) {
  std::string out(kMagic, sizeof kMagic);
  Put(out, identity.exists ? 1 : 0, 1);
  Put(out, identity.size, 8);
  Put(out, static_cast<std::uint64_t>(identity.seconds), 8);
  Put(out, identity.nanoseconds, 4);
  Put(out, identity.hash, 8);
  Put(out, ContentHash(out), 8);
  return out;
}

void AppendJournalRecord(std::string& out, const ChangeBatch& batch) {
  const std::size_t start = out.size();
  Put(out, 0, kRecordHead);
  Put(out, batch.size(), 4);
  for (const StoreChange& change : batch)
    PutChange(out, change);
  const std::size_t length = out.size() - start - kRecordHead;
  WriteLittleEndian(out.data() + start + 8, length, 4);
  const std::string_view covered(out.data() + start + 8, out.size() - start - 8);
  WriteLittleEndian(out.data() + start, ContentHash(covered), 8);
}

SavedResult SavedResultOf(std::string_view bytes) {
  return {bytes.size(), ContentHash(bytes)};
}

void AppendSavedRecord(std::string& out, const SavedResult& save) {
  const std::size_t start = out.size();
  Put(out, 0, 8);
  Put(out, kSaveRecord, 4);
  Put(out, 0, 4);
  Put(out, save.size, 8);
  Put(out, save.hash, 8);
  const std::string_view covered(out.data() + start + 8, out.size() - start - 8);
  WriteLittleEndian(out.data() + start, ContentHash(covered), 8);
}

JournalIdentity ReadJournalIdentity(std::string_view bytes) {
  if (bytes.size() < kJournalHeaderSize ||
      (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 &&
       std::memcmp(bytes.data(), kEarlierMagic, sizeof kMagic) != 0))
    Fail(kJournalHeader);
  if (ContentHash(bytes.substr(0, kJournalHeaderSize - 8)) !=
      ReadLittleEndian(bytes.data() + kJournalHeaderSize - 8, 8)) {
    Fail(kJournalHeader);
  }
  Cursor header(bytes.substr(sizeof kMagic, kJournalHeaderSize - 8 - sizeof kMagic),
                kJournalHeader);
  JournalIdentity identity;
  const auto exists = header.Number(1);
  if (exists > 1) Fail(kJournalHeader);
  identity.exists = exists == 1;
  identity.size = header.Number(8);
  identity.seconds = static_cast<std::int64_t>(header.Number(8));
  identity.nanoseconds = static_cast<std::uint32_t>(header.Number(4));
  identity.hash = header.Number(8);
  if (identity.nanoseconds >= 1000000000u ||
      (!exists && (identity.size || identity.seconds || identity.nanoseconds))) {
    Fail(kJournalHeader);
  }
  return identity;
}

JournalContent ReadJournal(std::string_view bytes, const std::vector<Field>& fields,
                           std::optional<std::uint32_t> entries) {
  JournalContent journal;
  journal.identity = ReadJournalIdentity(bytes);
  journal.keepsOpened = std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
  Reading reading{journal.keepsOpened, entries};
  std::size_t at = kJournalHeaderSize;
  // Zero bytes at the very end were never written: a file can be longer than what reached it.
  const std::size_t writtenEnd = bytes.find_last_not_of('\0') + 1;
  while (at < writtenEnd) {
    const std::string_view rest = bytes.substr(at);
    if (rest.size() < kRecordHead) break;  // cut short within its head
    const auto length = ReadLittleEndian(rest.data() + 8, 4);
    const bool inside = length <= rest.size() - kRecordHead;
    if (!inside || ContentHash(rest.substr(8, 4 + length)) != ReadLittleEndian(rest.data(), 8)) {
      // A torn record has nothing written after its own bytes; a damaged one has. A file
      // shorter than the record's length was not extended beyond what was written, so its
      // zero bytes are written ones.
      journal.damaged = inside ? at + kRecordHead + length < writtenEnd ||
                                     IsDamage(bytes, at, writtenEnd, fields, reading)
                               : IsDamage(bytes, at, bytes.size(), fields, reading);
      break;
    }
    Cursor payload(rest.substr(kRecordHead, length), kJournalRecord);
    Payload read = ReadPayload(payload, fields, reading);
    if (payload.Left() != 0) Fail(kJournalRecord);
    if (read.save) {
      journal.saves.emplace_back(journal.batches.size(), *read.save);
    } else {
      journal.changes += read.batch.size();
      journal.batches.push_back(std::move(read.batch));
    }
    at += kRecordHead + length;
  }
  journal.wholeLength = std::min(at, bytes.size());
  return journal;
}

std::vector<std::size_t> JournalRecordStarts(std::string_view bytes) {
  std::vector<std::size_t> starts;
  for (std::size_t at = kJournalHeaderSize; at + kRecordHead <= bytes.size();
       at += kRecordHead + ReadLittleEndian(bytes.data() + at + 8, 4)) {
    starts.push_back(at);
  }
  return starts;
}

namespace {

// The saves the last two whole records name (nullopt for a record of changes); nullopt when a
// record before the written end is not whole.
struct LastTwoRecords {
  std::optional<SavedResult> last;
  std::optional<SavedResult> before;
};
std::optional<LastTwoRecords> LastTwo(std::string_view bytes) {
  const std::size_t writtenEnd = bytes.find_last_not_of('\0') + 1;
  LastTwoRecords records;
  for (std::size_t at = kJournalHeaderSize; at < writtenEnd;) {
    const std::string_view rest = bytes.substr(at);
    if (rest.size() < kRecordHead) return std::nullopt;
    const auto length = ReadLittleEndian(rest.data() + 8, 4);
    if (length > rest.size() - kRecordHead ||
        ContentHash(rest.substr(8, 4 + length)) != ReadLittleEndian(rest.data(), 8)) {
      return std::nullopt;
    }
    records.before = std::exchange(records.last, std::nullopt);
    if (length == kSaveRecord && ReadLittleEndian(rest.data() + kRecordHead, 4) == 0) {
      records.last = SavedResult{ReadLittleEndian(rest.data() + kRecordHead + 4, 8),
                                 ReadLittleEndian(rest.data() + kRecordHead + 12, 8)};
    }
    at += kRecordHead + length;
  }
  return records;
}

}  // namespace

std::optional<SavedResult> FinalSave(std::string_view bytes) {
  const auto records = LastTwo(bytes);
  return records ? records->last : std::nullopt;
}

bool SaveFinished(std::string_view bytes) {
  const auto records = LastTwo(bytes);
  return records && records->last && records->last == records->before;
}

bool HoldsNoRecord(std::string_view bytes) {
  const std::size_t writtenEnd = bytes.find_last_not_of('\0') + 1;
  const std::string_view written = bytes.substr(0, writtenEnd);
  if (written.size() > kJournalHeaderSize) return false;
  for (const char* magic : {kMagic, kEarlierMagic}) {
    const std::string_view form(magic, sizeof kMagic);
    if (written.size() <= form.size() ? form.starts_with(written) : written.starts_with(form))
      return true;
  }
  return false;
}
