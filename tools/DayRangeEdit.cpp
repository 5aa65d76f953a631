/*
 * Builds a day range from a check box and two date pickers. The pickers are enabled only while the
 * box is ticked. Any change to the box or to either date calls the owner's callback within the
 * failure boundary, except while SetRange is moving the dates.
 */
#include "tools/DayRangeEdit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

#include "controls/DatePicker.h"
#include "controls/FailureBoundary.h"
#include "controls/QtText.h"
#include "platform/Calendar.h"
#include "platform/MessageText.h"

namespace {

DatePicker* MakeDatePicker(QWidget* parent, const std::string& name) {
  auto* picker = new DatePicker(parent, parent->font());
  picker->SetDayNumber(TodayDayNumber());
  picker->setAccessibleName(ToQt(name));
  return picker;
}

}  // namespace

std::pair<int, int> YearDays(int year) {
  // A year with no civil form falls back to the calendar's first or last day number.
  return {DayNumberFromCivil({year, 1, 1}).value_or(kFirstDayNumber),
          DayNumberFromCivil({year, 12, 31}).value_or(kLastDayNumber)};
}

DayRangeEdit::DayRangeEdit(QWidget* parent, const char* caption) : QWidget(parent) {
  cbUse = new QCheckBox(ToQt(Cp932(caption)), this);
  dtFirst = MakeDatePicker(this, FormatText(Cp932("%sの開始日"), {Cp932(caption)}));
  dtLast = MakeDatePicker(this, FormatText(Cp932("%sの終了日"), {Cp932(caption)}));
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
  dtFirst->SetOnDateChange(changed);
  dtLast->SetOnDateChange(changed);
  // The box starts unticked, so the pickers start disabled to match it.
  dtFirst->setEnabled(false);
  dtLast->setEnabled(false);
}

DayRange DayRangeEdit::Range() const {
  if (!cbUse->isChecked()) return {};
  return {dtFirst->DayNumber(), dtLast->DayNumber()};
}

void DayRangeEdit::SetRange(int first, int last) {
  // Without settling_, each of the two date changes would call the callback and tell the owner of
  // a half-set range.
  settling_ = true;
  dtFirst->SetDayNumber(first);
  dtLast->SetDayNumber(last);
  settling_ = false;
  if (cbUse->isChecked()) {
    if (onChange_) failure_boundary::Guarded([&] { onChange_(); });
  } else {
    // Ticking emits toggled, whose handler tells the change exactly once.
    cbUse->setChecked(true);
  }
}

void DayRangeEdit::Clear() {
  // Qt emits toggled only when the state changes, so clearing a box that is already unticked tells
  // nothing.
  cbUse->setChecked(false);
}
