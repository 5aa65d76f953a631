#pragma once

#include <QDate>
#include <QString>

#include "controls/DatePartEditor.h"

class DatePicker;

// Lets assistive technology see a date picker as a spin box: its text is the whole date with
// the part being edited selected, its value that part's number within the part's range, and
// its calendar, while dropped down, is its child. Installed once, when the first picker is
// made.
void InstallDatePickerAccessibility();

// Tells assistive technology what a key, a click or the program changed in a picker: made
// before the change, it compares at its end and announces a new text and value, or a move to
// another part; a new date is told to the picker as well.
class DatePickerChange {
 public:
  explicit DatePickerChange(const DatePicker& picker);
  ~DatePickerChange();
  DatePickerChange(const DatePickerChange&) = delete;
  DatePickerChange& operator=(const DatePickerChange&) = delete;

 private:
  const DatePicker& picker_;
  QString text_;
  DatePart part_;
  QDate date_;
};
