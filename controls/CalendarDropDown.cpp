#include "controls/CalendarDropDown.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

CalendarDropDown::CalendarDropDown(QWidget* owner, std::function<void(QDate)> onChosen)
    : QFrame(owner, Qt::Popup),
      calendar_(new QCalendarWidget(this)),
      onChosen_(std::move(onChosen)) {
  setFrameShape(QFrame::Box);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->addWidget(calendar_);
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  connect(calendar_, &QCalendarWidget::clicked, this, &CalendarDropDown::Choose);
  connect(calendar_, &QCalendarWidget::activated, this, &CalendarDropDown::Choose);
}

void CalendarDropDown::Open(QDate current, QDate first, QDate last, QRect owner,
                            QRect ownerButton) {
  ownerButton_ = ownerButton;
  calendar_->setDateRange(first, last);
  calendar_->setSelectedDate(current);
  adjustSize();
  QPoint topLeft = owner.bottomLeft() + QPoint(0, 1);
  if (const QScreen* screen = QGuiApplication::screenAt(owner.center());
      screen != nullptr && topLeft.y() + height() > screen->availableGeometry().bottom() + 1) {
    topLeft.setY(owner.top() - height());
  }
  move(topLeft);
  show();
  calendar_->setFocus(Qt::PopupFocusReason);
}

void CalendarDropDown::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QFrame::keyPressEvent(event);
}

void CalendarDropDown::mousePressEvent(QMouseEvent* event) {
  // The popup closes on a click outside it; a click on the button that opened it must not
  // reach that button again and open it anew.
  setAttribute(Qt::WA_NoMouseReplay, ownerButton_.contains(event->globalPosition().toPoint()));
  QFrame::mousePressEvent(event);
}

void CalendarDropDown::Choose(QDate date) {
  hide();
  onChosen_(date);
}
