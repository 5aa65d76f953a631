/*
 * Presents a DatePicker to Qt's accessibility layer as a spin box that carries a text interface
 * and a value interface, with its calendar added as a child while it is dropped down. A factory,
 * installed once, builds these interfaces when Qt asks for a picker or a calendar.
 * DatePickerChange records the picker's text, selected part and date when it is made. When it is
 * destroyed it compares them with the current ones, sends the matching text, selection and value
 * events, and then tells the picker if the date moved.
 */
#include "controls/DatePickerAccessible.h"

#include <QAccessibleWidget>

#include <algorithm>

#include "controls/CalendarDropDown.h"
#include "controls/DatePicker.h"

namespace {

// Reads the part from the committed date, not from digits still being typed. The final return is
// reached only if `part` holds a value outside the three cases.
int PartValue(const DatePicker& picker, DatePart part) {
  const QDate date = picker.date();
  switch (part) {
    case DatePart::Year:
      return date.year();
    case DatePart::Month:
      return date.month();
    case DatePart::Day:
      return date.day();
  }
  return 0;
}

class DatePickerAccessible : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleValueInterface {
 public:
  explicit DatePickerAccessible(DatePicker* picker)
      : QAccessibleWidget(picker, QAccessible::SpinBox), picker_(picker) {}

  // Qt finds the text and value interfaces through this cast, so each returned pointer must be
  // adjusted to its own base class. Any other interface type goes to the widget's own lookup.
  void* interface_cast(QAccessible::InterfaceType type) override {
    switch (type) {
      case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface*>(this);
      case QAccessible::ValueInterface:
        return static_cast<QAccessibleValueInterface*>(this);
      default:
        return QAccessibleWidget::interface_cast(type);
    }
  }

  QString text(QAccessible::Text kind) const override {
    // Only the Value text comes from the picker, including any digits being typed; names and
    // descriptions stay the widget's.
    if (kind == QAccessible::Value) return picker_->text();
    return QAccessibleWidget::text(kind);
  }

  // The calendar, while it is dropped down, is the picker's last child.
  int childCount() const override {
    return QAccessibleWidget::childCount() + (CalendarShown() ? 1 : 0);
  }
  QAccessibleInterface* child(int index) const override {
    // The calendar takes the index just past the widget's own children, matching childCount and
    // indexOfChild.
    if (CalendarShown() && index == QAccessibleWidget::childCount())
      return QAccessible::queryAccessibleInterface(&picker_->Calendar());
    return QAccessibleWidget::child(index);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (CalendarShown() && child != nullptr && child->object() == &picker_->Calendar())
      return QAccessibleWidget::childCount();
    return QAccessibleWidget::indexOfChild(child);
  }

  // The text: the whole date, the part being edited selected and the caret at its start.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    // There is exactly one selection; any other index reports the empty range 0..0.
    if (index != 0) return;
    *start = DatePartEditor::PartStart(picker_->SelectedPart());
    *end = *start + DatePartEditor::PartLength(picker_->SelectedPart());
  }
  int selectionCount() const override { return 1; }
  // Only the start counts: SelectPartAt selects the whole part holding it, so the requested end is
  // ignored.
  void addSelection(int start, int) override { setCursorPosition(start); }
  void removeSelection(int) override {}
  void setSelection(int, int start, int) override { setCursorPosition(start); }
  int cursorPosition() const override { return DatePartEditor::PartStart(picker_->SelectedPart()); }
  void setCursorPosition(int position) override { picker_->SelectPartAt(position); }
  QString text(int start, int end) const override {
    const QString shown = picker_->text();
    // A negative end means the end of the text, and an end before start gives an empty string. For
    // "2004/06/08", text(8, -1) returns "08".
    start = std::clamp(start, 0, static_cast<int>(shown.size()));
    end = end < 0 ? static_cast<int>(shown.size())
                  : std::clamp(end, start, static_cast<int>(shown.size()));
    return shown.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(picker_->text().size()); }
  QRect characterRect(int offset) const override {
    const QRect rect = picker_->CharacterRect(offset);
    return QRect(picker_->mapToGlobal(rect.topLeft()), rect.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = picker_->mapFromGlobal(point);
    for (int offset = 0; offset < characterCount(); ++offset) {
      if (picker_->CharacterRect(offset).contains(local)) return offset;
    }
    return -1;
  }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = offset;
    *end = offset;
    return QString();
  }
  // A word is a part of the date; anything larger is the whole date.
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                       int* end) const override {
    const int count = characterCount();
    *start = *end = -1;
    // An offset equal to the length, a caret after the last character, is accepted and treated as
    // the last character.
    if (offset < 0 || offset > count) return QString();
    offset = std::min(offset, count - 1);
    switch (boundary) {
      case QAccessible::CharBoundary:
        *start = offset;
        *end = offset + 1;
        break;
      case QAccessible::WordBoundary: {
        // PartAtOffset compares against the next part's start, so a separator counts with the part
        // before it. The returned range, start plus length, may still leave that separator out.
        const DatePart part = PartAtOffset(offset);
        *start = DatePartEditor::PartStart(part);
        *end = *start + DatePartEditor::PartLength(part);
        break;
      }
      default:
        *start = 0;
        *end = count;
    }
    return text(*start, *end);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                           int* end) const override {
    int atStart = 0;
    int atEnd = 0;
    textAtOffset(offset, boundary, &atStart, &atEnd);
    // At the very start there is no earlier unit. Otherwise the character just before the current
    // unit names the unit to return.
    if (atStart <= 0) {
      *start = *end = -1;
      return QString();
    }
    return textAtOffset(atStart - 1, boundary, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                          int* end) const override {
    int atStart = 0;
    int atEnd = 0;
    textAtOffset(offset, boundary, &atStart, &atEnd);
    // A unit that reaches the end of the text has nothing after it.
    if (atEnd < 0 || atEnd >= characterCount()) {
      *start = *end = -1;
      return QString();
    }
    return textAtOffset(atEnd, boundary, start, end);
  }

  // The value: the number of the part being edited, within that part's range.
  QVariant currentValue() const override { return PartValue(*picker_, picker_->SelectedPart()); }
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override {
    const QDate date = picker_->date();
    switch (picker_->SelectedPart()) {
      case DatePart::Year:
        return DatePartEditor::kLastYear;
      case DatePart::Month:
        return 12;
      case DatePart::Day:
        // The day's maximum follows the month and year now shown, so it changes whenever either of
        // them changes.
        return DaysInMonth(date.year(), date.month());
    }
    return 0;
  }
  QVariant minimumValue() const override {
    // The year's range comes from the editor's limits; month and day both start at 1.
    return picker_->SelectedPart() == DatePart::Year ? DatePartEditor::kFirstYear : 1;
  }
  QVariant minimumStepSize() const override { return 1; }

 private:
  bool CalendarShown() const { return picker_->Calendar().isVisible(); }
  static DatePart PartAtOffset(int offset) {
    if (offset < DatePartEditor::PartStart(DatePart::Month)) return DatePart::Year;
    if (offset < DatePartEditor::PartStart(DatePart::Day)) return DatePart::Month;
    return DatePart::Day;
  }

  DatePicker* picker_;
};

// The dropped-down calendar, a window of its own, belongs to its picker rather than to the
// application: a screen reader finds it below the picker.
class CalendarAccessible : public QAccessibleWidget {
 public:
  explicit CalendarAccessible(CalendarDropDown* calendar)
      : QAccessibleWidget(calendar, QAccessible::Window, QString::fromUtf8("カレンダー")) {}

  QAccessibleInterface* parent() const override {
    // The calendar is a window of its own, so without this it would be reported under the
    // application instead of under its picker.
    return QAccessible::queryAccessibleInterface(widget()->parentWidget());
  }
};

// Neither the picker nor its calendar declares a meta-object of its own, so they are asked for
// as the Qt classes they are made of.
QAccessibleInterface* DatePickerInterface(const QString& className, QObject* object) {
  // The class name only narrows the search. The dynamic_cast picks out our widgets, and for any
  // other object this returns nullptr.
  if (className == QLatin1String("QWidget")) {
    if (auto* picker = dynamic_cast<DatePicker*>(object)) return new DatePickerAccessible(picker);
  }
  if (className == QLatin1String("QFrame")) {
    if (auto* calendar = dynamic_cast<CalendarDropDown*>(object))
      return new CalendarAccessible(calendar);
  }
  return nullptr;
}

}  // namespace

void InstallDatePickerAccessibility() {
  // The local static's initializer runs once, so later calls register nothing more; the cast below
  // only marks the flag as used.
  static const bool installed = [] {
    QAccessible::installFactory(DatePickerInterface);
    return true;
  }();
  static_cast<void>(installed);
}

DatePickerChange::DatePickerChange(const DatePicker& picker)
    : picker_(picker), text_(picker.text()), part_(picker.SelectedPart()), date_(picker.date()) {}

DatePickerChange::~DatePickerChange() {
  // Qt's accessibility events take a non-const object, while this class holds a const reference.
  auto* object = const_cast<DatePicker*>(&picker_);
  const QString now = picker_.text();
  const DatePart part = picker_.SelectedPart();
  if (now != text_) {
    // Position 0 with the old and new text reports the whole text as replaced.
    QAccessibleTextUpdateEvent update(object, 0, text_, now);
    QAccessible::updateAccessibility(&update);
  }
  if (part != part_) {
    const int start = DatePartEditor::PartStart(part);
    // Mirrors selection() and cursorPosition(): the new part is selected, with the caret at its
    // start.
    QAccessibleTextSelectionEvent selection(object, start,
                                            start + DatePartEditor::PartLength(part));
    selection.setCursorPosition(start);
    QAccessible::updateAccessibility(&selection);
  }
  if (now != text_ || part != part_) {
    // The value is the selected part's number, so a new text or a move to another part can each
    // change it.
    QAccessibleValueChangeEvent value(object, PartValue(picker_, part));
    QAccessible::updateAccessibility(&value);
  }
  // This runs last, after the announcements, and only when the committed date differs. Digits
  // still being typed change the text but do not fire it.
  if (picker_.date() != date_) picker_.DateChanged();
}
