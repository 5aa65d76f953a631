#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class QChart;

// What a bar chart of counts shows, kept apart from the chart drawn from it, so that a saved
// chart is drawn afresh at its own size and a screen reader gets the same figures as text.
struct BarChartData {
  std::string title;                    // CP932, "月ごとの釣果"
  std::string period;                   // CP932, "2024/01/01～2024/12/31" or "全期間"
  std::vector<std::string> categories;  // one per bar, CP932, each named in full
  std::vector<int> counts;              // one per bar
  std::vector<std::size_t> labelled;    // the bars whose category stands under the axis
};

// Where a chart is shown: in the window, or in a saved file, where its title carries the period
// and its texts are larger for the larger picture.
enum class ChartUse { Window, File };

// The chart: bars on a count axis of whole, round ticks, with the labelled bars' categories at
// their own ticks.
std::unique_ptr<QChart> MakeBarChart(const BarChartData& data, ChartUse use);

// The chart as text for a screen reader: its title, its period and every bar's category with
// its count ("月ごとの釣果（全期間）：2024/04 3 匹、2024/05 0 匹。").
std::string BarChartText(const BarChartData& data);
