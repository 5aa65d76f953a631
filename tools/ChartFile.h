#pragma once

#include <string>

struct BarChartData;
class QWidget;

// The size a chart is saved at, whatever size the window shows it at.
constexpr int kSavedChartWidth = 1200;
constexpr int kSavedChartHeight = 600;

// Saves the chart drawn from `data`, its period in its title, as an SVG drawing when `path`
// (CP932) ends in ".svg", whatever its letter case, and as a PNG picture otherwise. The file is
// written the safe way the catch log is: a file already there stays as it was until the new
// one is whole. Fails with the file system's message.
void SaveChart(const BarChartData& data, const std::string& path);

// Asks `parent`'s user for a file to save the chart in and saves it there; nothing happens when
// the user cancels. The dialog asks before an existing file is replaced.
void SaveChartAs(QWidget& parent, const BarChartData& data, const std::string& caption);
