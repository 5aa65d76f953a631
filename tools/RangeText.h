#pragma once

#include <string>

#include "storage/CatchFinder.h"

// A date range as the windows show it (CP932): "2024/01/01～2024/12/31", 全期間 for a range
// open at both ends, an open end left blank ("2024/01/01～").
std::string RangeText(const DayRange& range);
