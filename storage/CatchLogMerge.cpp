#include "storage/CatchLogMerge.h"

#include <deque>
#include <string>
#include <unordered_map>

namespace {

// One text for all of an entry's values, equal exactly when the values are.
std::string Key(const EntryValues& values) {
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

MergePlan PlanMerge(std::vector<EntryValues> theirs, const OwnChanges& own, MergeCounts& counts) {
  MergePlan plan;
  plan.entries.reserve(theirs.size());
  std::unordered_map<std::string, std::deque<std::size_t>> unused;
  for (EntryValues& values : theirs) {
    if (!own.changed.empty()) unused[Key(values)].push_back(plan.entries.size());
    plan.entries.emplace_back(std::move(values));
  }
  for (const OwnChanges::Changed& change : own.changed) {
    const auto found = unused.find(Key(change.opened));
    if (found == unused.end() || found->second.empty()) {
      ++counts.notApplied;
      if (change.now) plan.appended.push_back(*change.now);
      continue;
    }
    ++counts.merged;
    plan.entries[found->second.front()] = change.now;
    found->second.pop_front();
  }
  counts.merged += static_cast<int>(own.added.size());
  plan.appended.insert(plan.appended.end(), own.added.begin(), own.added.end());
  return plan;
}

std::optional<TableContent> MergeOwnChanges(const TableContent& theirs,
                                            const std::vector<Field>& fields, const OwnChanges& own,
                                            MergeCounts& counts) {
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
    if (entry) keep(*entry);
  }
  for (const auto& values : plan.appended)
    keep(values);
  return merged;
}
