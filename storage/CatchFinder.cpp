/*
 * Keeps a search index over a RecordStore's entries and answers text and date queries from it.
 * FollowSome folds each entry's searched fields into one string, `folded_`, closing every field
 * with kSearchBreak, records where each entry starts in `starts_` and its day number in `days_`,
 * and builds everything again when the store, its revision or its entry count no longer fit.
 * Follow repeats FollowSome until all entries are folded. Find splits the query into folded words,
 * scans the buffer for the longest one and tests the others inside the entry each hit falls in.
 */
#include "storage/CatchFinder.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <limits>

#include "platform/CodePage.h"
#include "platform/StopRequest.h"
#include "storage/RecordStore.h"
#include "storage/SearchFold.h"

namespace {

// Fields the store lacks are left out when the index is built; the order here is the order of each
// entry's texts in the buffer.
constexpr std::array<std::string_view, 6> kSearchedFields = {"Name",  "Weather", "Size",
                                                             "Place", "Memo",    "PicName"};

// The folded words of a query: its parts between spaces and control characters.
std::vector<std::string> FoldedWords(std::string_view text) {
  std::vector<std::string> words;
  const std::string folded = SearchFold(text);
  std::size_t start = 0;
  // `pos` runs one past the end so that the last word is closed too; runs of separators give empty
  // spans, which `pos > start` skips, so "a  b" yields "a" and "b".
  for (std::size_t pos = 0; pos <= folded.size(); ++pos) {
    if (pos == folded.size() || folded[pos] == ' ' || folded[pos] == kSearchBreak) {
      if (pos > start) words.emplace_back(folded.substr(start, pos - start));
      start = pos + 1;
    }
  }
  return words;
}

}  // namespace

bool DayRange::Holds(std::optional<int> day) const {
  // Only the range open at both ends holds an entry without a date.
  if (!first && !last) return true;
  if (!day) return false;
  return (!first || *day >= *first) && (!last || *day <= *last);
}

std::optional<std::size_t> FieldIndex(const RecordStore& store, std::string_view name) {
  const auto& fields = store.Fields();
  for (std::size_t f = 0; f < fields.size(); ++f) {
    // The first field whose name matches wins.
    if (cp932::SameText(fields[f].name, name)) return f;
  }
  return std::nullopt;
}

std::optional<int> EntryDay(const RecordStore& store, int row,
                            std::optional<std::size_t> dateField) {
  if (!dateField) return std::nullopt;
  return store.RowDayNumber(row, *dateField);
}

void CatchFinder::Follow(const RecordStore& store) {
  // Passing the largest limit lets one call fold every remaining entry, which makes FollowSome
  // return true.
  while (!FollowSome(store, std::numeric_limits<std::size_t>::max())) {
  }
}

bool CatchFinder::FollowSome(const RecordStore& store, std::size_t most) {
  const auto entries = static_cast<std::size_t>(store.EntryCount());
  // `days_.size() > entries` also starts again when the store has shrunk below what was folded.
  if (store_ != &store || revision_ != store.Revision() || days_.size() > entries) {
    store_ = &store;
    revision_ = store.Revision();
    folded_.clear();
    // A single leading 0 makes entry i's span starts_[i]..starts_[i + 1].
    starts_.assign(1, 0);
    days_.clear();
    fields_.clear();
    for (std::string_view name : kSearchedFields) {
      if (const auto f = FieldIndex(store, name)) fields_.push_back(*f);
    }
    dateField_ = FieldIndex(store, "Date");
    starts_.reserve(entries + 1);
    days_.reserve(entries);
  }
  // The remaining count is compared with `most` rather than adding `most` to the position, which
  // would overflow for the largest limit. Example: 10 entries, 4 folded, most 3 gives end 7.
  const std::size_t end = entries - days_.size() > most ? days_.size() + most : entries;
  stop_request::Poll stop;
  for (std::size_t entry = days_.size(); entry < end; ++entry) {
    // The check comes before anything is pushed, so an interrupted fold leaves `days_` and
    // `starts_` in step for a later call.
    stop.Check();
    const int row = static_cast<int>(entry);
    days_.push_back(EntryDay(store, row, dateField_));
    for (std::size_t f : fields_) {
      if (const auto text = store.RowFieldText(row, f)) AppendSearchFold(*text, folded_);
      folded_.push_back(kSearchBreak);  // no word runs from one field into the next
    }
    // This start also closes the span of the entry just folded.
    starts_.push_back(folded_.size());
  }
  return days_.size() == entries;
}

bool CatchFinder::Holds(std::size_t entry, const std::vector<std::string>& words) const {
  const std::string_view texts(folded_.data() + starts_[entry],
                               starts_[entry + 1] - starts_[entry]);
  return std::all_of(words.begin(), words.end(), [&](const std::string& word) {
    // A plain substring test, so a word also matches inside a longer word.
    return texts.find(word) != std::string_view::npos;
  });
}

std::vector<int> CatchFinder::Find(std::string_view text, const DayRange& days) const {
  std::vector<int> rows;
  std::vector<std::string> words = FoldedWords(text);
  // Without words only the date filter applies, over the entries folded so far.
  if (words.empty()) {
    for (std::size_t entry = 0; entry < days_.size(); ++entry) {
      if (days.Holds(days_[entry])) rows.push_back(static_cast<int>(entry));
    }
    return rows;
  }
  // The longest word is scanned for through the whole buffer: it has the fewest hits. Each
  // hit names its entry, whose other words are then looked for in that entry alone.
  const auto longest = std::max_element(
      words.begin(), words.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
  // Copied because erasing invalidates the iterator.
  const std::string scanned = *longest;
  words.erase(longest);
  const char* const begin = folded_.data();
  std::size_t from = 0;
  while (from < folded_.size()) {
    // Words contain no space or kSearchBreak, so a hit never crosses from one entry into the next.
    const void* hit = memmem(begin + from, folded_.size() - from, scanned.data(), scanned.size());
    if (!hit) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - begin);
    // upper_bound finds the first start beyond the hit, and the entry before it holds the hit.
    // Example: starts {0, 10, 25}, hit at 12, gives entry 1.
    const auto entry = static_cast<std::size_t>(
        std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin() - 1);
    if (days.Holds(days_[entry]) && Holds(entry, words)) rows.push_back(static_cast<int>(entry));
    // Moving on to the next entry reports each entry at most once and keeps rows in store order.
    from = starts_[entry + 1];
  }
  return rows;
}
