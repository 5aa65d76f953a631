#pragma once

#include <string>

class QWidget;

// Saves what `chart` shows as an SVG drawing when `path` (CP932) ends in ".svg", whatever its
// letter case, and as a PNG picture otherwise. The file is written the safe way the catch log
// is: a file already there stays as it was until the new one is whole. Fails with the file
// system's message.
void SaveChart(QWidget& chart, const std::string& path);

// Asks for a file to save `chart` in and saves it there; nothing happens when the user cancels.
// The dialog asks before an existing file is replaced.
void SaveChartAs(QWidget& chart, const std::string& caption);
