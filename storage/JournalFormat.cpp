#include "storage/JournalFormat.h"

#include <cstring>

#include "platform/Failure.h"
#include "storage/ContentHash.h"

namespace {

constexpr char kMagic[8] = {'\x89', 'T', 'J', 'L', '\r', '\n', '\x1A', '\n'};
constexpr std::size_t kRecordHead = 12;  // checksum (8) and length (4)
constexpr std::size_t kSmallestChange = 5;
constexpr unsigned kPresent = 1;
constexpr unsigned kWritten = 2;

[[noreturn]] void Fail(JournalError code) {
  throw Failure(code, std::string());
}

void Put(std::string& out, std::uint64_t value, std::size_t size) {
  const std::size_t at = out.size();
  out.resize(at + size);
  WriteLittleEndian(out.data() + at, value, size);
}

// Reads fixed-size numbers and byte runs from a span, failing at its end.
class Cursor {
 public:
  Cursor(std::string_view bytes, JournalError code) : bytes_(bytes), code_(code) {}
  std::uint64_t Number(std::size_t size) {
    const auto at = Take(size);
    return ReadLittleEndian(at.data(), size);
  }
  std::string_view Take(std::size_t size) {
    if (size > bytes_.size()) Fail(code_);
    const auto taken = bytes_.substr(0, size);
    bytes_.remove_prefix(size);
    return taken;
  }
  std::size_t Left() const { return bytes_.size(); }

 private:
  std::string_view bytes_;
  JournalError code_;
};

void PutChange(std::string& out, const StoreChange& change) {
  Put(out, static_cast<std::uint8_t>(change.kind), 1);
  Put(out, change.position, 4);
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

StoreChange ReadChange(Cursor& payload, std::size_t fieldCount) {
  StoreChange change;
  const auto kind = payload.Number(1);
  if (kind != 2 && kind != 4 && kind != 8) Fail(kJournalRecord);
  change.kind = static_cast<ChangeKind>(kind);
  change.position = static_cast<std::uint32_t>(payload.Number(4));
  if (change.kind == ChangeKind::Deletion) return change;
  if (payload.Number(2) != fieldCount) Fail(kJournalChange);
  // Each field takes at least its flag byte.
  if (payload.Left() < fieldCount) Fail(kJournalRecord);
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

}  // namespace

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

JournalIdentity ReadJournalIdentity(std::string_view bytes) {
  if (bytes.size() < kJournalHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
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
                           std::uint32_t entries) {
  JournalContent journal;
  journal.identity = ReadJournalIdentity(bytes);
  std::size_t at = kJournalHeaderSize;
  // Zero bytes at the very end were never written: a file can be longer than what reached it.
  const std::size_t writtenEnd = bytes.find_last_not_of('\0') + 1;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    if (rest.size() < kRecordHead) break;  // cut short within its head
    const auto length = ReadLittleEndian(rest.data() + 8, 4);
    if (length > rest.size() - kRecordHead) break;  // runs past the end
    const std::string_view record = rest.substr(0, kRecordHead + length);
    if (ContentHash(record.substr(8)) != ReadLittleEndian(record.data(), 8)) {
      const std::size_t written = writtenEnd > at ? writtenEnd - at : 0;
      if (written <= record.size()) break;  // nothing was written after it
      Fail(kJournalRecord);
    }
    Cursor payload(record.substr(kRecordHead), kJournalRecord);
    const auto count = payload.Number(4);
    if (count == 0 || count > payload.Left() / kSmallestChange) Fail(kJournalRecord);
    ChangeBatch batch;
    batch.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
      batch.push_back(ReadChange(payload, fields.size()));
      if (!ChangeFits(batch.back(), fields, entries)) Fail(kJournalChange);
    }
    if (payload.Left() != 0) Fail(kJournalRecord);
    journal.changes += batch.size();
    journal.batches.push_back(std::move(batch));
    at += record.size();
  }
  journal.wholeLength = at;
  return journal;
}
