/*
 * Replays the batches in order over a list of touched entries kept sorted by their current place,
 * so a later change's place finds the entry an earlier one touched. Insertions and deletions shift
 * the places after them to keep the list in step. Deletions are recorded at once; the rest are
 * sorted into added and changed entries at the end.
 */
#include "storage/JournalChanges.h"

#include <algorithm>
#include <cstdint>

namespace {

// An entry a change touched, where it stands now.
struct Touched {
  std::uint32_t position = 0;
  bool added = false;  // by the run; otherwise one it opened
  EntryValues opened;  // empty when not known
  EntryValues now;
};

EntryValues OpenedOf(const StoreChange& change) {
  return change.opened ? *change.opened : EntryValues();
}

}  // namespace

OwnChanges OwnChangesOf(const std::vector<ChangeBatch>& batches) {
  OwnChanges own;
  std::vector<Touched> touched;  // by place, the entries still there
  const auto shift = [&](std::vector<Touched>::iterator from, int by) {
    for (; from != touched.end(); ++from)
      from->position = static_cast<std::uint32_t>(static_cast<std::int64_t>(from->position) + by);
  };
  for (const ChangeBatch& batch : batches) {
    for (const StoreChange& change : batch) {
      auto at = std::lower_bound(
          touched.begin(), touched.end(), change.position,
          [](const Touched& entry, std::uint32_t position) { return entry.position < position; });
      // An earlier change already touched the entry now standing at this place.
      const bool known = at != touched.end() && at->position == change.position;
      switch (change.kind) {
        case ChangeKind::Insert:
          // Entries at or after the place move up one first: a touched entry at 3 becomes 4 when
          // inserting at 3.
          shift(at, 1);
          touched.insert(at, Touched{change.position, true, {}, change.values});
          break;
        case ChangeKind::Modification:
          if (!known)
            at = touched.insert(at, Touched{change.position, false, OpenedOf(change), {}});
          at->now = change.values;
          break;
        case ChangeKind::Deletion:
          if (!known) {
            own.changed.push_back({OpenedOf(change), std::nullopt});
          } else {
            // An entry the run added and then deleted leaves nothing.
            if (!at->added) own.changed.push_back({std::move(at->opened), std::nullopt});
            at = touched.erase(at);
          }
          shift(at, -1);
          break;
      }
    }
  }
  for (Touched& entry : touched) {
    if (entry.added) {
      own.added.push_back(std::move(entry.now));
    } else if (entry.now != entry.opened) {
      own.changed.push_back({std::move(entry.opened), std::move(entry.now)});
    }
  }
  return own;
}
