/*
 * Checks changes against the store's fields and entry count, and replays them into an open
 * RecordStore. The replay uses the same pending-entry path an edit uses. ApplyMerged decodes the
 * current entries and plans a merge of the run's own changes onto them. It then turns that plan
 * into a batch of deletions, modifications and end inserts, each placed in store order, and hands
 * the batch to ApplyAccepted. CountMerged makes the same plan without changing anything.
 */
#include <iterator>

#include "platform/Failure.h"
#include "storage/FieldKind.h"
#include "storage/RecordStore.h"
#include "storage/StoreJournal.h"
#include "storage/ValueText.h"

namespace {

// A value the store could have made for the field: the size its layout holds, within the
// kind's range, a string within its width, a memo never empty, nothing for a structure.
bool ValueFits(const Field& field, const std::optional<std::string>& value) {
  // A missing value always fits. A nested field or a structure may hold only a missing value.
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

bool OpenedFits(const StoreChange& change, const std::vector<Field>& fields) {
  if (!change.opened) return true;
  // An insert may not carry opened values. Otherwise there must be one opened value per field.
  if (change.kind == ChangeKind::Insert || change.opened->size() != fields.size()) return false;
  for (std::size_t f = 0; f < fields.size(); ++f) {
    if (!ValueFits(fields[f], (*change.opened)[f])) return false;
  }
  return true;
}

bool ValuesFit(const StoreChange& change, const std::vector<Field>& fields) {
  if (change.values.size() != fields.size()) return false;
  const bool modification = change.kind == ChangeKind::Modification;
  // Only a modification carries written flags, one per field. A set flag needs a large-object
  // field whose value is present.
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

// The entry count changes as each change is checked, so the changes of a batch are checked in
// sequence. For example, with 3 entries, an insert at 3 leaves 4, a deletion at 3 leaves 3, and a
// second deletion at 3 then fails.
bool ChangeFits(const StoreChange& change, const std::vector<Field>& fields,
                std::uint32_t& entries) {
  if (!OpenedFits(change, fields)) return false;
  switch (change.kind) {
    case ChangeKind::Insert:
      // The count is refused at 0xFFFFFFFF, so an insert can never wrap it to 0.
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
  // Reached only for a kind outside the three listed.
  return false;
}

ChangeBatch RecordStore::ApplyAccepted(const ChangeBatch& batch) {
  RequireOpen();
  BrowseCheck();
  auto entries = static_cast<std::uint32_t>(EntryCount());
  for (const StoreChange& change : batch) {
    // The whole batch is checked before any change is made, so a change that does not fit throws
    // with the store untouched.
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
      // Both branches set the state that PostPending expects for an insert or an edit. A
      // modification also carries its written flags over.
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
  // The replayed changes are moved out and cut from unaccepted_ before AcceptAllChanges runs. Only
  // the run's own posted changes stay in that list.
  ChangeBatch recorded(std::make_move_iterator(unaccepted_.begin() + static_cast<long>(ownChanges)),
                       std::make_move_iterator(unaccepted_.end()));
  unaccepted_.resize(ownChanges);
  AcceptAllChanges();
  return recorded;
}

std::vector<EntryValues> RecordStore::EntryValuesInOrder() const {
  std::vector<EntryValues> entries;
  entries.reserve(content_.order.size());
  for (const std::uint32_t v : content_.order)
    entries.push_back(layout_->Decode(content_.versions[v].entry));
  return entries;
}

// Plans on a decoded copy and changes nothing in the store.
MergeCounts RecordStore::CountMerged(const OwnChanges& own, HeldChanges held) const {
  RequireOpen();
  MergeCounts counts;
  PlanMerge(EntryValuesInOrder(), own, counts, held);
  return counts;
}

MergeCounts RecordStore::ApplyMerged(const OwnChanges& own, ChangeBatch& recorded,
                                     HeldChanges held) {
  RequireOpen();
  BrowseCheck();
  const std::vector<EntryValues> theirs = EntryValuesInOrder();
  MergeCounts counts;
  MergePlan plan = PlanMerge(theirs, own, counts, held);
  const std::size_t fieldCount = content_.fields.size();
  ChangeBatch batch;
  // position counts the entries of theirs still standing before this one. A deletion does not
  // advance it, because the next entry moves into the deleted place. For example, deleting entry 0
  // and changing entry 1 gives a deletion at 0, then a modification at 0.
  std::uint32_t position = 0;
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    if (!plan.entries[i]) {
      batch.push_back({.kind = ChangeKind::Deletion, .position = position});
      continue;
    }
    if (*plan.entries[i] != theirs[i]) {
      // A large object whose text changed is written anew, as an edit writes it.
      std::vector<bool> written(fieldCount);
      for (std::size_t f = 0; f < fieldCount; ++f) {
        // An object is flagged as written only where it has a value that differs from theirs.
        written[f] = IsLargeObject(content_.fields[f].kind) && (*plan.entries[i])[f].has_value() &&
                     (*plan.entries[i])[f] != theirs[i][f];
      }
      batch.push_back({.kind = ChangeKind::Modification,
                       .position = position,
                       .values = std::move(*plan.entries[i]),
                       .written = std::move(written)});
    }
    ++position;
  }
  // Appended entries go to the current end in turn, as ChangeFits requires of an insert.
  for (EntryValues& values : plan.appended)
    batch.push_back(
        {.kind = ChangeKind::Insert, .position = position++, .values = std::move(values)});
  recorded = ApplyAccepted(batch);
  return counts;
}
