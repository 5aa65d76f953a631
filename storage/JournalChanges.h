#pragma once

#include <vector>

#include "storage/CatchLogMerge.h"
#include "storage/StoreJournal.h"

// What the accepted changes of a run, as its journal kept them, did entry by entry, in the
// form the save's merge takes: the entries it updated or deleted, with their values as the run
// opened them, and the entries it added. It needs none of the content the run opened: the
// places the changes give only tell apart the entries they touched. An update or a deletion
// whose values at open the journal did not keep (its earlier form) gets an empty set of
// values, which no entry matches, so the merge counts it as not applied and adds the update
// as a new entry.
OwnChanges OwnChangesOf(const std::vector<ChangeBatch>& batches);
