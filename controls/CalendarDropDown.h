#pragma once

#include <QDate>
#include <QFrame>

#include <functional>

class QCalendarWidget;

// The month calendar a date picker drops down below itself: a click on a day, or Enter,
// chooses that day and closes it; Escape or a click elsewhere closes it and chooses nothing.
class CalendarDropDown : public QFrame {
 public:
  CalendarDropDown(QWidget* owner, std::function<void(QDate)> onChosen);

  // Opens with `current` shown and focused, below `owner` (the picker's rectangle on the
  // screen) at its left edge, or above it where the screen ends below. A click on
  // `ownerButton` (the button that opened it, on the screen) only closes it.
  void Open(QDate current, QDate first, QDate last, QRect owner, QRect ownerButton);
  QCalendarWidget* Calendar() const { return calendar_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Choose(QDate date);

  QCalendarWidget* calendar_;
  std::function<void(QDate)> onChosen_;
  QRect ownerButton_;
};
