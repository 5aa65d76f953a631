#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Reading time per byte of data files of unusual shapes (very wide structures, long memos,
// many dates, long declarations), beside the ordinary catch log's: every reading step is
// linear in the file's size, so none may cost more than a few times the ordinary per byte.
namespace bench {

struct ShapeFigures {
  std::string name;
  std::size_t bytes = 0;
  double read = 0;             // the reading of the bytes in memory, seconds
  bool loads = false;          // false: the reading fails, as it must for this shape
  double encode = 0;           // writing what was read back as XML, seconds; 0 when it fails
  std::size_t peakGrowth = 0;  // resident memory an Open adds, in a fresh process, code aside
};

// Measures the shapes, the first being the catch log at `catchLogPath`; `folder` holds the
// files the peak memory is measured on.
std::vector<ShapeFigures> MeasureShapes(const std::string& catchLogPath, const std::string& folder);

void PrintShapes(const std::vector<ShapeFigures>& shapes);
// The memory target of every shape: an open takes at most 16 x the file and a few megabytes.
void PrintShapeTargets(const std::vector<ShapeFigures>& shapes);

}  // namespace bench
