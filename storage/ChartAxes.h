#pragma once

#include <cstddef>
#include <vector>

#include "storage/SeasonSummary.h"

// Where a bar chart of counts puts its ticks and labels, so that every label is readable and
// stands at its own tick, at any span.

// The most labels an axis under the bars carries.
constexpr std::size_t kMostAxisLabels = 12;

// The count axis: ticks at 0, step, 2 × step, ... up to top, each a whole, round number
// (step is 1, 2 or 5 times a power of ten), at most five steps, top at or above `highest`.
struct CountAxis {
  int top = 1;
  int step = 1;
};
CountAxis CountAxisFor(int highest);

// The positions of the months that carry a label: every month while there are at most
// kMostAxisLabels of them, otherwise every 2nd, 3rd or 6th month counted from January, or
// every January of every 1st, 2nd, 5th, 10th ... year, the first of these that leaves at
// most kMostAxisLabels labels.
std::vector<std::size_t> LabelledMonths(const std::vector<SeasonSummary::Month>& months);

// The positions of `count` bars that carry a label: every 1st, 2nd, 5th, 10th ... bar from
// the first, the first of these that leaves at most kMostAxisLabels labels.
std::vector<std::size_t> LabelledBars(std::size_t count);
