#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>

#include "controls/DatePartEditor.h"

class CalendarDropDown;
class QStyleOptionComboBox;

// Today's local date as a day number.
int TodayDayNumber();

// The date picker: a date and a time of day, the date shown in the short date format with a
// month calendar to drop down. Its parts (year, month, day) are edited one at a time: one part
// is selected; digits replace its value; Left, Right and "/" move between the parts, Up and
// Down step the selected one, a click selects the part under the mouse. No free text, no check
// box, no range limit beyond the years 100 to 9999.
class DatePicker : public QWidget {
 public:
  DatePicker(QWidget* parent, const QFont& font);

  // The date as a day number, and as short date text ("2004/06/08").
  int DayNumber() const;
  std::string DateText() const;
  // Replaces the date and keeps the time of day. The day of 30 December 1899 (the empty date)
  // fails with "この日付を設定するには ShowCheckbox モードになっている必要があります。", a date
  // before the year 100, which the editor cannot hold, with "'%s' is not a valid date"; the
  // picker then keeps its value.
  void SetDayNumber(int dayNumber);

  QDate date() const;
  QTime time() const { return timeOfDay_; }
  QDateTime dateTime() const { return QDateTime(date(), timeOfDay_); }
  // The text as shown, digits being typed included.
  QString text() const;
  DatePart SelectedPart() const { return editor_.Selected(); }
  // Where a part is drawn, in the picker's coordinates.
  QRect PartRect(DatePart part) const;
  // Where a character of the text is drawn, in the picker's coordinates.
  QRect CharacterRect(int offset) const;
  // Selects the part that holds the character at `offset` of the text.
  void SelectPartAt(int offset);
  QRect DropDownButtonRect() const;
  CalendarDropDown& Calendar() const { return *calendar_; }

  QSize sizeHint() const override;

  // Runs after each change of the date, whether by key, click, calendar or program; it must
  // not throw, since it runs as the change ends.
  void SetOnDateChange(std::function<void()> onChange) { onDateChange_ = std::move(onChange); }
  // Told by each change as it ends.
  void DateChanged() const {
    if (onDateChange_) onDateChange_();
  }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void InitStyleOption(QStyleOptionComboBox& option) const;
  QRect TextRect() const;
  DatePart PartAt(QPoint position) const;
  void OpenCalendar();

  DatePartEditor editor_;
  QTime timeOfDay_;
  CalendarDropDown* calendar_;
  std::function<void()> onDateChange_;
};
