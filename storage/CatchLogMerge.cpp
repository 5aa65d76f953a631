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

std::optional<TableContent> MergeOwnChanges(const TableContent& theirs,
                                            const std::vector<Field>& fields, const OwnChanges& own,
                                            MergeCounts& counts) {
  if (theirs.fields != fields) return std::nullopt;
  const EntryLayout layout(fields);
  std::vector<std::optional<EntryValues>> entries;
  entries.reserve(theirs.order.size());
  std::unordered_map<std::string, std::deque<std::size_t>> unused;
  for (const std::uint32_t v : theirs.order) {
    entries.emplace_back(layout.Decode(theirs.versions[v].entry));
    if (!own.changed.empty()) unused[Key(*entries.back())].push_back(entries.size() - 1);
  }
  std::vector<EntryValues> appended;
  for (const OwnChanges::Changed& change : own.changed) {
    const auto found = unused.find(Key(change.opened));
    if (found == unused.end() || found->second.empty()) {
      ++counts.notApplied;
      if (change.now) appended.push_back(*change.now);
      continue;
    }
    ++counts.merged;
    entries[found->second.front()] = change.now;
    found->second.pop_front();
  }
  counts.merged += static_cast<int>(own.added.size());

  TableContent merged;
  merged.fields = theirs.fields;
  merged.parameters = theirs.parameters;
  const auto keep = [&](const EntryValues& values) {
    merged.order.push_back(merged.Store(layout.Encode(values, {}), 0));
  };
  for (const auto& entry : entries) {
    if (entry) keep(*entry);
  }
  for (const auto& values : appended)
    keep(values);
  for (const auto& values : own.added)
    keep(values);
  return merged;
}
