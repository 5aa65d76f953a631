/*
 * Draws a combo-box-styled date field by hand around a DatePartEditor, which holds the date and
 * the selected part. Keys and clicks feed the editor, each change inside a DatePickerChange held
 * for its length and followed by update(). paintEvent draws the editor's Text(), with the selected
 * part highlighted while focused. A CalendarDropDown, opened by F4, Alt+Up, Alt+Down or the arrow
 * button, replaces the whole date. Day numbers convert to and from QDate Julian days by one fixed
 * offset.
 */
#include "controls/DatePicker.h"

#include <QKeyEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "controls/CalendarDropDown.h"
#include "controls/DatePickerAccessible.h"
#include "controls/InputMethodMode.h"
#include "platform/Failure.h"
#include "platform/JapaneseLocale.h"
#include "platform/MessageText.h"

namespace {

// Day numbers count from 1 January of year 1; QDate's Julian day numbers from 4713 BC.
constexpr qint64 kJulianDayOfDayNumberZero = 1721425;

// The space between the edit field's edge and the text, as a one-line edit leaves it.
constexpr int kTextMargin = 2;

QDate QDateOf(CivilDate date) {
  return QDate(date.year, date.month, date.day);
}

CivilDate CivilOf(QDate date) {
  return {date.year(), date.month(), date.day()};
}

// The digit a key gives, half-width or full-width; -1 for any other key.
int DigitOf(const QKeyEvent& event) {
  const QString text = event.text();
  // isDigit and digitValue take any Unicode decimal digit, which covers the full-width ones.
  return text.size() == 1 && text[0].isDigit() ? text[0].digitValue() : -1;
}

bool OpensCalendar(const QKeyEvent& event) {
  const bool alt = event.modifiers() & Qt::AltModifier;
  // F4 with any modifiers opens it; Up and Down only with Alt.
  return event.key() == Qt::Key_F4 ||
         (alt && (event.key() == Qt::Key_Down || event.key() == Qt::Key_Up));
}

// The keys the picker takes for itself, before any shortcut of its window.
bool IsEditingKey(const QKeyEvent& event) {
  if (OpensCalendar(event)) return true;
  // Only Shift and the keypad flag may accompany an editing key; with Ctrl, Alt or Meta the key
  // goes to the window.
  if (event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) return false;
  switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      return true;
    default:
      // "/" moves to the next part, as typing a separator would.
      return DigitOf(event) >= 0 || event.text() == QStringLiteral("/");
  }
}

}  // namespace

int TodayDayNumber() {
  // Uses the same offset as DayNumber, so today and the picker's value compare as day numbers.
  return static_cast<int>(QDate::currentDate().toJulianDay() - kJulianDayOfDayNumberZero);
}

DatePicker::DatePicker(QWidget* parent, const QFont& font)
    : QWidget(parent),
      // The value the window was stored with: 2004-06-08 15:55:13.
      editor_({2004, 6, 8}),
      timeOfDay_(15, 55, 13),
      calendar_(new CalendarDropDown(this, [this](QDate chosen) {
        // The chosen day goes through the same DatePickerChange and repaint as any other edit.
        const DatePickerChange change(*this);
        editor_.SetDate(CivilOf(chosen));
        update();
      })) {
  setFont(font);
  setFocusPolicy(Qt::StrongFocus);
  ApplyInputMethodMode(*this, InputMethodMode::Closed);
  InstallDatePickerAccessibility();
}

int DatePicker::DayNumber() const {
  return static_cast<int>(date().toJulianDay() - kJulianDayOfDayNumberZero);
}

std::string DatePicker::DateText() const {
  return japanese_locale::FormatShortDate(DayNumber());
}

void DatePicker::SetDayNumber(int dayNumber) {
  // This one day number is refused with its own message before the range check.
  if (dayNumber == kDayNumberOf18991230) {
    throw Failure(Cp932("この日付を設定するには ShowCheckbox モードになっている必要があります。"));
  }
  const QDate chosen = QDate::fromJulianDay(kJulianDayOfDayNumberZero + dayNumber);
  // SetDate would clamp an early year silently; here it is refused instead, as is anything past
  // kLastDayNumber.
  if (chosen.year() < DatePartEditor::kFirstYear || dayNumber > kLastDayNumber) {
    throw Failure(FormatText(Cp932("'%s' is not a valid date"),
                             {japanese_locale::FormatShortDate(dayNumber)}));
  }
  const DatePickerChange change(*this);
  editor_.SetDate(CivilOf(chosen));
  update();
}

QDate DatePicker::date() const {
  return QDateOf(editor_.Date());
}

QString DatePicker::text() const {
  return QString::fromStdString(editor_.Text());
}

QRect DatePicker::PartRect(DatePart part) const {
  const QFontMetrics metrics = fontMetrics();
  const QString shown = text();
  const int start = DatePartEditor::PartStart(part);
  const QRect field = TextRect();
  // Both edges are measured on the shown text from the start of TextRect, so the highlight lies
  // over the characters drawn there by drawText.
  const int left = field.left() + metrics.horizontalAdvance(shown.left(start));
  const int width = metrics.horizontalAdvance(shown.mid(start, DatePartEditor::PartLength(part)));
  const int height = metrics.height();
  // Centred vertically, matching the AlignVCenter drawing in paintEvent.
  return {left, field.top() + (field.height() - height) / 2, width, height};
}

QRect DatePicker::CharacterRect(int offset) const {
  const QFontMetrics metrics = fontMetrics();
  const QString shown = text();
  const QRect field = TextRect();
  const int left = field.left() + metrics.horizontalAdvance(shown.left(offset));
  const int height = metrics.height();
  return {left, field.top() + (field.height() - height) / 2,
          metrics.horizontalAdvance(shown.mid(offset, 1)), height};
}

void DatePicker::SelectPartAt(int offset) {
  const DatePickerChange change(*this);
  // Offsets 0 to 4 (the year and the first separator) select the year, 5 to 7 the month, 8 on the
  // day.
  if (offset < DatePartEditor::PartStart(DatePart::Month)) {
    editor_.Select(DatePart::Year);
  } else if (offset < DatePartEditor::PartStart(DatePart::Day)) {
    editor_.Select(DatePart::Month);
  } else {
    editor_.Select(DatePart::Day);
  }
  update();
}

QRect DatePicker::DropDownButtonRect() const {
  QStyleOptionComboBox option;
  InitStyleOption(option);
  // The arrow area, used for hit-testing a press and handed to the popup as the button that opened
  // it.
  return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
}

QSize DatePicker::sizeHint() const {
  QStyleOptionComboBox option;
  InitStyleOption(option);
  const QFontMetrics metrics = fontMetrics();
  // The content is the sample's width plus both text margins; the style adds the frame and the
  // arrow button around it.
  const QSize text(metrics.horizontalAdvance(QStringLiteral("8888/88/88")) + 2 * kTextMargin,
                   metrics.height());
  return style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this);
}

bool DatePicker::event(QEvent* event) {
  // Accepting the override makes Qt deliver the key as a key press to the picker instead of firing
  // a window shortcut bound to it.
  if (event->type() == QEvent::ShortcutOverride && IsEditingKey(*static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void DatePicker::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  InitStyleOption(option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // Covers what the style drew in the edit field before the text goes on.
  painter.fillRect(field, palette().brush(QPalette::Base));
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(TextRect(), Qt::AlignLeft | Qt::AlignVCenter, text());
  // The selected part is highlighted only while the picker has focus.
  if (hasFocus()) {
    const DatePart part = editor_.Selected();
    const QRect selected = PartRect(part);
    painter.fillRect(selected, palette().brush(QPalette::Highlight));
    painter.setPen(palette().color(QPalette::HighlightedText));
    painter.drawText(selected, Qt::AlignLeft | Qt::AlignVCenter,
                     text().mid(DatePartEditor::PartStart(part), DatePartEditor::PartLength(part)));
  }
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
  if (OpensCalendar(*event)) {
    OpenCalendar();
    return;
  }
  if (!IsEditingKey(*event)) {
    QWidget::keyPressEvent(event);
    return;
  }
  const DatePickerChange change(*this);
  switch (event->key()) {
    case Qt::Key_Left:
      editor_.SelectPrevious();
      break;
    case Qt::Key_Right:
      editor_.SelectNext();
      break;
    case Qt::Key_Up:
      editor_.Step(1);
      break;
    case Qt::Key_Down:
      editor_.Step(-1);
      break;
    default:
      if (const int digit = DigitOf(*event); digit >= 0) {
        editor_.TypeDigit(digit);
      } else {
        // Only "/" gets here, since IsEditingKey let nothing else through.
        editor_.SelectNext();  // the separator
      }
  }
  update();
}

void DatePicker::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  // Since OpenCalendar toggles, a press on the arrow also closes an open calendar.
  if (DropDownButtonRect().contains(event->position().toPoint())) {
    OpenCalendar();
    return;
  }
  const DatePickerChange change(*this);
  editor_.Select(PartAt(event->position().toPoint()));
  update();
}

void DatePicker::focusInEvent(QFocusEvent* event) {
  // Coming back from another window, a menu or the calendar keeps the part that was
  // selected; a click selects its own part.
  const DatePickerChange change(*this);
  switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
      break;
    // Tab, Shift+Tab and other reasons start on the year.
    default:
      editor_.Select(DatePart::Year);
  }
  QWidget::focusInEvent(event);
  update();
}

void DatePicker::focusOutEvent(QFocusEvent* event) {
  const DatePickerChange change(*this);
  // Leaving the picker commits half-typed year digits.
  editor_.FinishTyping();
  QWidget::focusOutEvent(event);
  update();
}

void DatePicker::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange && !isEnabled()) {
    // Becoming disabled commits typing too.
    editor_.FinishTyping();
  }
  QWidget::changeEvent(event);
}

void DatePicker::InitStyleOption(QStyleOptionComboBox& option) const {
  option.initFrom(this);
  option.editable = true;
  option.frame = true;
  option.subControls = QStyle::SC_All;
  if (calendar_->isVisible()) {
    // State_On makes the style draw the combo as open while the calendar shows.
    option.state |= QStyle::State_On;
  }
}

QRect DatePicker::TextRect() const {
  QStyleOptionComboBox option;
  InitStyleOption(option);
  return style()
      ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
      .adjusted(kTextMargin, 0, -kTextMargin, 0);
}

DatePart DatePicker::PartAt(QPoint position) const {
  // A part reaches to the middle of the separator after it.
  const auto reach = [&](DatePart part) {
    const QRect rect = PartRect(part);
    // A part reaches from its right edge to half a slash's width beyond, so a click on the left
    // half of a separator belongs to the part before it.
    return rect.right() + fontMetrics().horizontalAdvance(QLatin1Char('/')) / 2;
  };
  if (position.x() <= reach(DatePart::Year)) return DatePart::Year;
  if (position.x() <= reach(DatePart::Month)) return DatePart::Month;
  return DatePart::Day;
}

void DatePicker::OpenCalendar() {
  // A second F4 or press on the arrow closes the popup.
  if (calendar_->isVisible()) {
    calendar_->hide();
    return;
  }
  // Committed first, so the date the calendar opens on includes the digits typed.
  editor_.FinishTyping();
  const QRect button = DropDownButtonRect();
  calendar_->Open(date(), QDate(DatePartEditor::kFirstYear, 1, 1),
                  QDate(DatePartEditor::kLastYear, 12, 31), QRect(mapToGlobal(QPoint()), size()),
                  QRect(mapToGlobal(button.topLeft()), button.size()));
  update();
}
