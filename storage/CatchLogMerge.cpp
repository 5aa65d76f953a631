/*
 * Merges this run's edits into the catch log another program saved. PlanMerge keys each of their
 * entries by all its values and keeps, for each key, a queue of positions in store order. Updates
 * and deletions each claim the first unused entry whose key equals their opened values, replacing
 * it with the new values or with nullopt. Changes that find no match are appended or dropped.
 * Under MaySeeThem, results already present in `theirs` are claimed first. MergeOwnChanges decodes
 * `theirs` in order, plans the merge, and encodes the surviving entries followed by the appended
 * ones.
 */
#include "storage/CatchLogMerge.h"

#include <deque>
#include <string>
#include <unordered_map>

namespace {

// One text for all of an entry's values, equal exactly when the values are.
std::string Key(const EntryValues& values) {
  // A length before each value keeps the boundaries between values fixed, whatever characters a
  // value holds. Example: {"ab", absent} becomes "\1" "2:ab" "\0".
  std::string key;
  for (const auto& value : values) {
    if (!value) {
      key += '\0';
      continue;
    }
    key += '\1';
    key += std::to_string(value->size());
    key += ':';
    key += *value;
  }
  return key;
}

}  // namespace

MergePlan PlanMerge(std::vector<EntryValues> theirs, const OwnChanges& own, MergeCounts& counts,
                    HeldChanges held) {
  MergePlan plan;
  plan.entries.reserve(theirs.size());
  const bool maySee = held == HeldChanges::MaySeeThem;
  std::unordered_map<std::string, std::deque<std::size_t>> unused;
  for (EntryValues& values : theirs) {
    // The map is needed only when a lookup can happen: for changes, or under MaySeeThem for added
    // entries.
    if (!own.changed.empty() || maySee) unused[Key(values)].push_back(plan.entries.size());
    plan.entries.emplace_back(std::move(values));
  }
  // An entry of theirs that already is one of this run's results answers for it, once.
  const auto takeHeld = [&](const EntryValues& values) {
    if (!maySee) return false;
    const auto found = unused.find(Key(values));
    if (found == unused.end() || found->second.empty()) return false;
    // Popping uses up one entry, so duplicates answer only as many times as they occur.
    found->second.pop_front();
    return true;
  };
  std::vector<bool> alreadyMade(own.changed.size());
  for (std::size_t i = 0; i < own.changed.size(); ++i) {
    // Existing results are claimed before any opened values are matched, so an entry that already
    // carries an update cannot be taken for another change.
    if (own.changed[i].now) alreadyMade[i] = takeHeld(*own.changed[i].now);
  }
  for (std::size_t i = 0; i < own.changed.size(); ++i) {
    const OwnChanges::Changed& change = own.changed[i];
    if (alreadyMade[i]) continue;
    const auto found = unused.find(Key(change.opened));
    if (found == unused.end() || found->second.empty()) {
      // Under MaySeeThem a deletion whose entry is gone counts as done, not as notApplied.
      if (maySee && !change.now) continue;  // deleted already
      ++counts.notApplied;
      if (change.now) plan.appended.push_back(*change.now);
      continue;
    }
    ++counts.merged;
    // Setting nullopt here marks a deletion.
    plan.entries[found->second.front()] = change.now;
    found->second.pop_front();
  }
  for (const EntryValues& added : own.added) {
    if (takeHeld(added)) continue;
    ++counts.merged;
    plan.appended.push_back(added);
  }
  return plan;
}

std::optional<TableContent> MergeOwnChanges(const TableContent& theirs,
                                            const std::vector<Field>& fields, const OwnChanges& own,
                                            MergeCounts& counts) {
  // A different structure cannot be merged at all.
  if (theirs.fields != fields) return std::nullopt;
  const EntryLayout layout(fields);
  std::vector<EntryValues> entries;
  entries.reserve(theirs.order.size());
  for (const std::uint32_t v : theirs.order)
    entries.push_back(layout.Decode(theirs.versions[v].entry));
  const MergePlan plan = PlanMerge(std::move(entries), own, counts);

  TableContent merged;
  merged.fields = theirs.fields;
  merged.parameters = theirs.parameters;
  const auto keep = [&](const EntryValues& values) {
    merged.order.push_back(merged.Store(layout.Encode(values, {}), 0));
  };
  for (const auto& entry : plan.entries) {
    // Deleted entries are skipped, and appended ones follow after the survivors.
    if (entry) keep(*entry);
  }
  for (const auto& values : plan.appended)
    keep(values);
  return merged;
}
