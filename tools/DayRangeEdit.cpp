#include "tools/DayRangeEdit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

#include "controls/FailureBoundary.h"
#include "controls/QtText.h"
#include "platform/Calendar.h"
#include "platform/MessageText.h"

namespace {

QDate QDateOf(int dayNumber) {
  const CivilDate date = CivilFromDayNumber(dayNumber);
  return QDate(date.year, date.month, date.day);
}

int DayNumberOf(const QDate& date) {
  return DayNumberFromCivil({date.year(), date.month(), date.day()}).value_or(kFirstDayNumber);
}

QDateEdit* MakeDateEdit(QWidget* parent) {
  auto* edit = new QDateEdit(parent);
  edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  edit->setCalendarPopup(true);
  edit->setMinimumDate(QDate(100, 1, 1));
  edit->setMaximumDate(QDate(9999, 12, 31));
  edit->setDate(QDate::currentDate());
  return edit;
}

}  // namespace

std::pair<int, int> YearDays(int year) {
  return {DayNumberFromCivil({year, 1, 1}).value_or(kFirstDayNumber),
          DayNumberFromCivil({year, 12, 31}).value_or(kLastDayNumber)};
}

DayRangeEdit::DayRangeEdit(QWidget* parent, const char* caption) : QWidget(parent) {
  cbUse = new QCheckBox(ToQt(Cp932(caption)), this);
  dtFirst = MakeDateEdit(this);
  dtLast = MakeDateEdit(this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(cbUse);
  layout->addWidget(dtFirst);
  layout->addWidget(new QLabel(ToQt(Cp932("～")), this));
  layout->addWidget(dtLast);
  layout->addStretch();
  const auto changed = [this] {
    dtFirst->setEnabled(cbUse->isChecked());
    dtLast->setEnabled(cbUse->isChecked());
    if (!settling_ && onChange_) failure_boundary::Guarded([&] { onChange_(); });
  };
  connect(cbUse, &QCheckBox::toggled, this, changed);
  connect(dtFirst, &QDateEdit::dateChanged, this, changed);
  connect(dtLast, &QDateEdit::dateChanged, this, changed);
  dtFirst->setEnabled(false);
  dtLast->setEnabled(false);
}

DayRange DayRangeEdit::Range() const {
  if (!cbUse->isChecked()) return {};
  return {DayNumberOf(dtFirst->date()), DayNumberOf(dtLast->date())};
}

void DayRangeEdit::SetRange(int first, int last) {
  settling_ = true;
  dtFirst->setDate(QDateOf(first));
  dtLast->setDate(QDateOf(last));
  settling_ = false;
  if (cbUse->isChecked()) {
    if (onChange_) failure_boundary::Guarded([&] { onChange_(); });
  } else {
    cbUse->setChecked(true);
  }
}

void DayRangeEdit::Clear() {
  cbUse->setChecked(false);
}
