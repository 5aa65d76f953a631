#pragma once

#include <QDate>
#include <QFrame>

#include <functional>

class MonthTable;
class QLabel;
class QToolButton;

// The month calendar a date picker drops down below itself: a title "2005年6月" between the
// buttons to the previous and the next month, and the month's days under the weekday names,
// today framed in red. A click on a day, or Enter, chooses that day and closes it; Escape or a
// click elsewhere closes it and chooses nothing. A screen reader hears the month when it opens
// and each time it turns.
class CalendarDropDown : public QFrame {
 public:
  CalendarDropDown(QWidget* owner, std::function<void(QDate)> onChosen);

  // Opens with `current` shown and focused, below `owner` (the picker's rectangle on the
  // screen) at its left edge, or above it where the screen ends below. A click on
  // `ownerButton` (the button that opened it, on the screen) only closes it.
  void Open(QDate current, QDate first, QDate last, QRect owner, QRect ownerButton);
  MonthTable* Calendar() const { return calendar_; }
  QLabel* Title() const { return title_; }
  QToolButton* PreviousMonth() const { return previous_; }
  QToolButton* NextMonth() const { return next_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Choose(QDate date);
  void ShowTitle(int year, int month);

  MonthTable* calendar_;
  QLabel* title_;
  QToolButton* previous_;
  QToolButton* next_;
  std::function<void(QDate)> onChosen_;
  QRect ownerButton_;
};
