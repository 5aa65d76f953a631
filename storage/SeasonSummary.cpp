/*
 * Walks every entry of the store once and keeps those whose day the range holds. Name and place
 * texts go into Tally objects that count texts folding alike under SearchFold as one line. Each
 * distinct size text is read as centimetres only once, through a cache. Dated catches are counted
 * under a month key; once all entries are read, these keys are spread into a run of months without
 * gaps. BinSizes turns a fish's sizes into equal-width bins and works apart from the rest.
 */
#include "storage/SeasonSummary.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/Calendar.h"
#include "platform/CodePage.h"
#include "storage/CatchSize.h"
#include "storage/RecordStore.h"
#include "storage/SearchFold.h"

namespace {

// Counts catches by a text, with texts that fold alike counted as one.
template <typename Line>
class Tally {
 public:
  // Both maps give an index into lines_. A line is added only for a folded form not seen before,
  // so the line's name is the first spelling met. A later spelling that folds alike maps to that
  // same index.
  Line& For(const std::string& text) {
    // The same few texts come back on most entries: each is folded once.
    if (const auto seen = byText_.find(text); seen != byText_.end()) return lines_[seen->second];
    auto [it, added] = byFolded_.try_emplace(SearchFold(text), lines_.size());
    if (added) lines_.push_back(Line{.name = text});
    byText_.emplace(text, it->second);
    return lines_[it->second];
  }
  // Consumes the tally, so the indices held by the maps are never used against the reordered
  // vector. Lines sort by count from high to low, and ties by name in byte order.
  std::vector<Line> Sorted() && {
    std::sort(lines_.begin(), lines_.end(), [](const Line& a, const Line& b) {
      if (a.count != b.count) return a.count > b.count;
      return a.name < b.name;
    });
    return std::move(lines_);
  }

 private:
  std::unordered_map<std::string, std::size_t> byText_;
  std::unordered_map<std::string, std::size_t> byFolded_;
  std::vector<Line> lines_;
};

// A field the store lacks and a row with no text for it both give an empty string. All such
// catches are therefore tallied together under an empty name or place.
std::string TextOf(const RecordStore& store, int row, std::optional<std::size_t> field) {
  if (!field) return {};
  auto text = store.RowFieldText(row, *field);
  return text ? std::move(*text) : std::string();
}

}  // namespace

std::optional<double> SeasonSummary::Fish::Largest() const {
  if (sizes.empty()) return std::nullopt;
  return *std::max_element(sizes.begin(), sizes.end());
}

// Month keys are year * 12 + month - 1. For March 2024 that is 24288 + 2 = 24290, and key / 12 and
// key % 12 + 1 turn it back into 2024 and 3.
SeasonSummary SummarizeSeason(const RecordStore& store, const DayRange& days) {
  SeasonSummary summary;
  const auto dateField = FieldIndex(store, "Date");
  const auto nameField = FieldIndex(store, "Name");
  const auto sizeField = FieldIndex(store, "Size");
  const auto placeField = FieldIndex(store, "Place");
  Tally<SeasonSummary::Fish> fish;
  Tally<SeasonSummary::Place> places;
  std::unordered_map<int, int> perMonth;                         // year * 12 + month - 1
  std::unordered_map<std::string, std::optional<double>> sizes;  // each size text read once
  const int entries = store.EntryCount();
  for (int row = 0; row < entries; ++row) {
    const auto day = EntryDay(store, row, dateField);
    if (!days.Holds(day)) continue;
    ++summary.catches;
    if (day) {
      const CivilDate date = CivilFromDayNumber(*day);
      ++perMonth[date.year * 12 + date.month - 1];
    } else {
      ++summary.undated;
    }
    const std::string name = TextOf(store, row, nameField);
    SeasonSummary::Fish& line = fish.For(name);
    ++line.count;
    std::string size = TextOf(store, row, sizeField);
    auto read = sizes.find(size);
    // The cache is keyed by the raw text, the empty one included, so a repeated text is never
    // parsed twice.
    if (read == sizes.end()) read = sizes.emplace(size, CatchSizeCentimetres(size)).first;
    if (const auto centimetres = read->second) {
      line.sizes.push_back(*centimetres);
    } else if (!size.empty()) {
      summary.unreadSizes.push_back({.row = row,
                                     .date = TextOf(store, row, dateField),
                                     .name = name,
                                     .size = std::move(size)});
    }
    ++places.For(TextOf(store, row, placeField)).count;
  }
  summary.fish = std::move(fish).Sorted();
  summary.places = std::move(places).Sorted();
  std::optional<std::pair<int, int>> span;  // month keys, both included
  // For example, a range from January 2014 to December 2023 gives to - from = 119, which is below
  // 120. That range keeps all 120 of its months; one more month would make to - from reach 120,
  // and the range would fall back to the span of the catches.
  if (days.first && days.last && *days.first <= *days.last) {
    const CivilDate first = CivilFromDayNumber(*days.first);
    const CivilDate last = CivilFromDayNumber(*days.last);
    const int from = first.year * 12 + first.month - 1;
    const int to = last.year * 12 + last.month - 1;
    if (to - from < kMostRangeMonths) span = {from, to};
  }
  // With an open range and no dated catch, span stays empty and months stays empty.
  if (!span && !perMonth.empty()) {
    const auto [low, high] =
        std::minmax_element(perMonth.begin(), perMonth.end(),
                            [](const auto& a, const auto& b) { return a.first < b.first; });
    span = {low->first, high->first};
  }
  if (span) {
    // Months inside the span that have no catch are listed with a count of 0.
    for (int key = span->first; key <= span->second; ++key) {
      const auto found = perMonth.find(key);
      summary.months.push_back({.year = key / 12,
                                .month = key % 12 + 1,
                                .count = found == perMonth.end() ? 0 : found->second});
    }
  }
  return summary;
}

SizeBins BinSizes(const std::vector<double>& sizes) {
  SizeBins bins;
  if (sizes.empty()) return bins;
  const auto [low, high] = std::minmax_element(sizes.begin(), sizes.end());
  // Bins of 1, 2, 5, 10, 20, 50... cm, the narrowest that makes at most 30 of them.
  double width = 1;
  // The width goes 1, 2, 5, 10, 20, 50, 100, multiplying by 2.5 on every third step. For sizes
  // 12.3 to 87.0 the range is 74.7: 74.7 at width 1 and 37.35 at width 2 are both 30 or more, and
  // 14.94 at width 5 is not, so the width is 5. A single size gives a range of 0, a width of 1 and
  // one bin.
  for (int step = 0; (*high - *low) / width >= 30; ++step)
    width *= (step % 3 == 1) ? 2.5 : 2;
  bins.binWidth = width;
  bins.firstBin = std::floor(*low / width) * width;
  // Continuing the example, firstBin is 10, and floor(77 / 5) + 1 gives 16 bins.
  bins.counts.assign(static_cast<std::size_t>(std::floor((*high - bins.firstBin) / width)) + 1, 0);
  for (double size : sizes) {
    const auto bin = static_cast<std::size_t>(std::floor((size - bins.firstBin) / width));
    // The clamp keeps a size that floating rounding places one past the last bin inside the
    // counts.
    ++bins.counts[std::min(bin, bins.counts.size() - 1)];
  }
  return bins;
}
