/*
 * Picks round tick steps and thinned label positions for bar charts. RoundStep yields the sequence
 * 1, 2, 5, 10, 20, …, which both the count axis and the label thinning try in turn until the
 * result fits.
 */
#include "storage/ChartAxes.h"

namespace {

// 1, 2, 5, 10, 20, 50, ...
int RoundStep(int index) {
  int step = 1;
  for (int i = 0; i < index / 3; ++i)
    step *= 10;
  constexpr int kFactors[] = {1, 2, 5};
  // Example: index 4 gives 10 × 2 = 20.
  return step * kFactors[index % 3];
}

}  // namespace

CountAxis CountAxisFor(int highest) {
  // Below 1 the default axis, top 1 with step 1, is returned.
  if (highest < 1) return {};
  for (int index = 0;; ++index) {
    const int step = RoundStep(index);
    // Ceiling division. Example: highest 23 needs 23 steps of 1 and 12 of 2, but 5 of 5, giving
    // top 25.
    const int steps = (highest + step - 1) / step;
    if (steps <= 5) return {.top = steps * step, .step = step};
  }
}

std::vector<std::size_t> LabelledMonths(const std::vector<SeasonSummary::Month>& months) {
  // Every nth month from January; beyond a year, every January of every nth year.
  constexpr int kMonthSteps[] = {1, 2, 3, 6};
  const auto pick = [&](auto holds) {
    std::vector<std::size_t> picked;
    for (std::size_t i = 0; i < months.size(); ++i) {
      if (holds(months[i])) picked.push_back(i);
    }
    return picked;
  };
  for (int step : kMonthSteps) {
    // Step 3 picks January, April, July and October.
    auto picked = pick([step](const auto& m) { return (m.month - 1) % step == 0; });
    if (picked.size() <= kMostAxisLabels) return picked;
  }
  for (int index = 0;; ++index) {
    const int years = RoundStep(index);
    auto picked = pick([years](const auto& m) { return m.month == 1 && m.year % years == 0; });
    if (picked.size() <= kMostAxisLabels) return picked;
  }
}

std::vector<std::size_t> LabelledBars(std::size_t count) {
  std::size_t step = 1;
  // Example: 30 bars give 30 labels at step 1 and 15 at step 2, so step 5 is chosen, giving 6
  // labels.
  for (int index = 0; (count + step - 1) / step > kMostAxisLabels; step = RoundStep(++index)) {
  }
  std::vector<std::size_t> picked;
  for (std::size_t i = 0; i < count; i += step)
    picked.push_back(i);
  return picked;
}
