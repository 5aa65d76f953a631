#include "controls/DatePickerAccessible.h"

#include <QAccessibleWidget>

#include "controls/DatePicker.h"

namespace {

class DatePickerAccessible : public QAccessibleWidget {
 public:
  explicit DatePickerAccessible(DatePicker* picker)
      : QAccessibleWidget(picker, QAccessible::SpinBox), picker_(picker) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return picker_->text();
    return QAccessibleWidget::text(kind);
  }

 private:
  DatePicker* picker_;
};

// The picker declares no meta-object of its own, so it is asked for as a plain widget.
QAccessibleInterface* DatePickerInterface(const QString& className, QObject* object) {
  if (className != QLatin1String("QWidget")) return nullptr;
  auto* picker = dynamic_cast<DatePicker*>(object);
  return picker == nullptr ? nullptr : new DatePickerAccessible(picker);
}

}  // namespace

void InstallDatePickerAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(DatePickerInterface);
    return true;
  }();
  static_cast<void>(installed);
}
