#pragma once

#include <QWidget>

#include <functional>
#include <utility>

#include "storage/CatchFinder.h"

class DatePicker;
class QCheckBox;

// Two dates, from and to, both included, that hold only while their check box is ticked. The
// dates are date pickers as in the catch log window, named after the box's caption.
class DayRangeEdit : public QWidget {
 public:
  DayRangeEdit(QWidget* parent, const char* caption);

  // Open at both ends while the box is not ticked.
  DayRange Range() const;
  // Ticks the box and shows `first` to `last` (day numbers); the change is told.
  void SetRange(int first, int last);
  // Unticks the box; the change is told.
  void Clear();
  void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  QCheckBox* cbUse;
  DatePicker* dtFirst;
  DatePicker* dtLast;

 private:
  std::function<void()> onChange_;
  bool settling_ = false;  // while SetRange moves the three controls, one change is told
};

// Day numbers of the first and last days of a year; the ends of the calendar outside years 1
// to 9999.
std::pair<int, int> YearDays(int year);
