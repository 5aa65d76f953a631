#pragma once

#include <optional>
#include <string>
#include <vector>

#include "storage/CatchFinder.h"

class RecordStore;

// A range of more months than this shows only the months from its first catch to its last.
constexpr int kMostRangeMonths = 120;

// What the catches of a date range add up to.
struct SeasonSummary {
  struct Fish {
    std::string name;  // as first written; names that fold alike count as one fish
    int count = 0;
    std::vector<double> sizes;  // centimetres, of the catches whose size could be read
    std::optional<double> Largest() const;
  };
  struct Place {
    std::string name;
    int count = 0;
  };
  struct Month {
    int year = 0;
    int month = 0;  // 1-12
    int count = 0;
  };
  // A catch whose サイズ could not be read as a size.
  struct UnreadSize {
    int row = 0;  // store order
    std::string date;
    std::string name;
    std::string size;
  };

  int catches = 0;
  int undated = 0;            // catches without a date (only in a range open at both ends)
  std::vector<Fish> fish;     // most caught first, then by name
  std::vector<Place> places;  // most catches first, then by name
  // Every month of a range set at both ends (今年 has its twelve, the empty ones too), or,
  // for an open range or one longer than kMostRangeMonths, every month from the first
  // catch's to the last's.
  std::vector<Month> months;
  std::vector<UnreadSize> unreadSizes;  // in store order; empty sizes are not listed
};

// The summary of the store's entries whose date lies within `days`.
SeasonSummary SummarizeSeason(const RecordStore& store, const DayRange& days);

// Counts of `sizes` (centimetres) in bins `binWidth` wide starting at a multiple of it: one
// count per bin from the smallest size's bin to the largest's; empty for no sizes.
struct SizeBins {
  double firstBin = 0;
  double binWidth = 0;
  std::vector<int> counts;
};
SizeBins BinSizes(const std::vector<double>& sizes);
