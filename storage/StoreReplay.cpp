#include "platform/Failure.h"
#include "storage/FieldKind.h"
#include "storage/RecordStore.h"
#include "storage/StoreJournal.h"
#include "storage/ValueText.h"

namespace {

// A value the store could have made for the field: the size its layout holds, within the
// kind's range, a string within its width, a memo never empty, nothing for a structure.
bool ValueFits(const Field& field, const std::optional<std::string>& value) {
  if (!value) return true;
  if (field.kind == FieldKind::Nested || field.kind == FieldKind::Struct) return false;
  if (field.kind == FieldKind::Memo && value->empty()) return false;
  if (field.kind == FieldKind::String && value->size() > static_cast<std::size_t>(field.width))
    return false;
  const ValueLayout layout = LayoutOf(field);
  if (layout.varying ? value->size() > EntryLayout::MaxLength(layout)
                     : value->size() != layout.size) {
    return false;
  }
  return IsValidStoredValue(field, *value);
}

bool ValuesFit(const StoreChange& change, const std::vector<Field>& fields) {
  if (change.values.size() != fields.size()) return false;
  const bool modification = change.kind == ChangeKind::Modification;
  if (change.written.size() != (modification ? fields.size() : 0)) return false;
  for (std::size_t f = 0; f < fields.size(); ++f) {
    if (!ValueFits(fields[f], change.values[f])) return false;
    if (modification && change.written[f] &&
        !(IsLargeObject(fields[f].kind) && change.values[f].has_value())) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool ChangeFits(const StoreChange& change, const std::vector<Field>& fields,
                std::uint32_t& entries) {
  switch (change.kind) {
    case ChangeKind::Insert:
      if (change.position != entries || entries == 0xFFFFFFFFu || !ValuesFit(change, fields))
        return false;
      ++entries;
      return true;
    case ChangeKind::Modification:
      return change.position < entries && ValuesFit(change, fields);
    case ChangeKind::Deletion:
      if (change.position >= entries || !change.values.empty() || !change.written.empty())
        return false;
      --entries;
      return true;
  }
  return false;
}

void RecordStore::ApplyAccepted(const ChangeBatch& batch) {
  RequireOpen();
  BrowseCheck();
  auto entries = static_cast<std::uint32_t>(EntryCount());
  for (const StoreChange& change : batch) {
    if (!ChangeFits(change, content_.fields, entries)) throw Failure(kJournalChange, "");
  }
  // What the browse check posted is this run's own change; the batch's are the journal's.
  const std::size_t ownChanges = unaccepted_.size();
  for (const StoreChange& change : batch) {
    if (change.kind == ChangeKind::Deletion) {
      current_ = static_cast<int>(change.position);
      Delete();
      continue;
    }
    if (change.kind == ChangeKind::Insert) {
      StartPending(false);
      state_ = StoreState::Inserting;
    } else {
      current_ = static_cast<int>(change.position);
      StartPending(true);
      state_ = StoreState::Editing;
      pending_.objectWritten = change.written;
    }
    pending_.values = change.values;
    pending_.modified = true;
    PostPending();
  }
  unaccepted_.resize(ownChanges);
  AcceptAllChanges();
}
