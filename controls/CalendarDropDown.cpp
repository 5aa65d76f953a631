/*
 * Builds a popup frame with a month title between two arrow buttons, above a MonthTable, and hands
 * the day the table takes to a callback. The constructor ties the buttons to turning the table's
 * month, the table's month callback to the title and its day callback to Choose. Open sets the
 * range and the date, sizes and places the frame, then shows and focuses it. A mouse press records
 * whether it fell on the opening button, so that click only closes the popup.
 */
#include "controls/CalendarDropDown.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/MonthTable.h"

namespace {

QToolButton* MonthButton(QWidget* parent, Qt::ArrowType arrow, const char* name) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setAutoRaise(true);
  // The keyboard stays on the days, where PageUp and PageDown turn the month.
  button->setFocusPolicy(Qt::NoFocus);
  // An arrow button shows no text, so the accessible name is what a screen reader gives for it.
  button->setAccessibleName(QString::fromUtf8(name));
  return button;
}

}  // namespace

CalendarDropDown::CalendarDropDown(QWidget* owner, std::function<void(QDate)> onChosen)
    : QFrame(owner, Qt::Popup),
      calendar_(new MonthTable(this)),
      title_(new QLabel(this)),
      previous_(MonthButton(this, Qt::LeftArrow, "前の月")),
      next_(MonthButton(this, Qt::RightArrow, "次の月")),
      onChosen_(std::move(onChosen)) {
  setFrameShape(QFrame::Box);
  // The title the Japanese way, year before month.
  title_->setAlignment(Qt::AlignCenter);
  auto* header = new QHBoxLayout;
  header->addWidget(previous_);
  header->addWidget(title_, 1);
  header->addWidget(next_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  layout->addLayout(header);
  layout->addWidget(calendar_);
  connect(previous_, &QToolButton::clicked, this, [this] { calendar_->showPreviousMonth(); });
  connect(next_, &QToolButton::clicked, this, [this] { calendar_->showNextMonth(); });
  calendar_->SetOnMonthShown([this](int year, int month) { ShowTitle(year, month); });
  calendar_->SetOnTaken([this](QDate day) { Choose(day); });
  // Fills the title for the month the table shows at first, before any turn of the month calls
  // back.
  ShowTitle(calendar_->yearShown(), calendar_->monthShown());
}

void CalendarDropDown::Open(QDate current, QDate first, QDate last, QRect owner,
                            QRect ownerButton) {
  ownerButton_ = ownerButton;
  calendar_->setDateRange(first, last);
  calendar_->setSelectedDate(current);
  // Set again after the range and the date, either of which can change the month shown.
  ShowTitle(calendar_->yearShown(), calendar_->monthShown());
  // Sized first, so that height() is right for the room check below.
  adjustSize();
  QPoint topLeft = owner.bottomLeft() + QPoint(0, 1);
  if (const QScreen* screen = QGuiApplication::screenAt(owner.center());
      screen != nullptr && topLeft.y() + height() > screen->availableGeometry().bottom() + 1) {
    topLeft.setY(owner.top() - height());
  }
  move(topLeft);
  show();
  calendar_->setFocus(Qt::PopupFocusReason);
  calendar_->AnnounceMonth();
}

void CalendarDropDown::ShowTitle(int year, int month) {
  title_->setText(MonthTitle(year, month));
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
  // Hidden first, so the callback runs with the popup already closed.
  onChosen_(date);
}
