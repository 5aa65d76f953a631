#pragma once

#include <optional>
#include <vector>

#include "storage/EntryLayout.h"
#include "storage/Structure.h"
#include "storage/TableContent.h"

// What one run did to the catch log it opened, entry by entry: the entries it updated or
// deleted, with their values as it opened them, and the entries it added.
struct OwnChanges {
  struct Changed {
    EntryValues opened;
    std::optional<EntryValues> now;  // nullopt: deleted
  };
  std::vector<Changed> changed;    // in the order the entries stood when it was opened
  std::vector<EntryValues> added;  // in the order they were added
};

struct MergeCounts {
  int merged = 0;      // made as they were made
  int notApplied = 0;  // their entry changed or gone on the other side: updates added anew,
                       // deletions dropped
};

// How the merge treats changes that may already be in `theirs`.
enum class HeldChanges {
  Unknown,  // none are: every change is made (the save's merge, a restore of an unsaved run)
  // They reached a saved file that changed since: an added entry, or an update's new values,
  // that `theirs` holds (counting duplicates) is not made again, and a deletion whose entry
  // is gone is done; only what is missing counts.
  MaySeeThem,
};

// What the merge below makes of the entries of `theirs` (in store order): each entry as it
// ends (nullopt: deleted), and the entries that follow them.
struct MergePlan {
  std::vector<std::optional<EntryValues>> entries;
  std::vector<EntryValues> appended;  // updates whose entry was not found, then the added ones
};
MergePlan PlanMerge(std::vector<EntryValues> theirs, const OwnChanges& own, MergeCounts& counts,
                    HeldChanges held = HeldChanges::Unknown);

// The catch log as another program left it (`theirs`) with this run's changes made on it: an
// update or a deletion goes to the first entry not yet used whose values all equal the entry's
// values as this run opened it; with none, an update is added as a new entry and a deletion is
// dropped; added entries follow at the end, in their order. The result holds every entry once,
// unchanged, without a change log. nullopt when `theirs` has another structure than `fields`.
std::optional<TableContent> MergeOwnChanges(const TableContent& theirs,
                                            const std::vector<Field>& fields, const OwnChanges& own,
                                            MergeCounts& counts);
