#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RecordStore;

// An inclusive range of day numbers; an open end is unbounded. Entries without a date lie
// within only the range open at both ends.
struct DayRange {
  std::optional<int> first;
  std::optional<int> last;
  bool Holds(std::optional<int> day) const;
};

// Finds catches by their texts. The searched fields of every entry (名称, 天候, サイズ, 場所,
// メモ, 画像名) are folded once into one buffer, and folded again only when the store's entries
// have changed, so that each keystroke costs one scan of that buffer. The folding can go a
// slice at a time between other work on the same thread; a find meanwhile looks through the
// entries folded so far.
class CatchFinder {
 public:
  // Folds the store's entries unless the index already holds the store's current entries.
  void Follow(const RecordStore& store);
  // Folds at most `most` more of the store's entries, starting again when the store's entries
  // changed; true once the index holds them all.
  bool FollowSome(const RecordStore& store, std::size_t most);
  // Rows (store order) whose searched texts hold every word of `text` (words are parted by
  // spaces of either width, and each may lie in any field) and whose date lies within `days`.
  // A text without words finds every entry within `days`.
  std::vector<int> Find(std::string_view text, const DayRange& days) const;
  std::size_t IndexedEntries() const { return days_.size(); }

 private:
  bool Holds(std::size_t entry, const std::vector<std::string>& words) const;

  const RecordStore* store_ = nullptr;
  std::uint64_t revision_ = 0;
  std::vector<std::size_t> fields_;  // the searched fields the store has
  std::optional<std::size_t> dateField_;
  std::string folded_;
  // Entry i's folded texts are folded_[starts_[i], starts_[i + 1]); one more start than entries.
  std::vector<std::size_t> starts_;
  std::vector<std::optional<int>> days_;
};

// The position of the store's field named `name` (case ignored); nullopt when it has none.
std::optional<std::size_t> FieldIndex(const RecordStore& store, std::string_view name);
// The day number of row `row`'s date held in field `dateField`; nullopt when it has none.
std::optional<int> EntryDay(const RecordStore& store, int row,
                            std::optional<std::size_t> dateField);
