/*
 * Sums the catch log over a day range and shows the result as three read-only tables, a label of
 * totals and two bar charts. Refresh is the single path that rebuilds the view: it sums the store
 * through SummarizeSeason, records the store's revision, points each table model at summary_
 * through a cell callback, then rebuilds the month chart, the fish list and the size chart in that
 * order. A change of range and a return to the window after the log changed both lead into
 * Refresh. The last chart data shown is kept in monthsChart_ and sizesChart_, so the save buttons
 * write exactly what is on screen.
 */
#include "tools/Useason.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "controls/DatePicker.h"
#include "controls/FailureBoundary.h"
#include "controls/OneStopTable.h"
#include "controls/QtText.h"
#include "controls/WindowLook.h"
#include "platform/Calendar.h"
#include "platform/MessageText.h"
#include "storage/ChartAxes.h"
#include "storage/RecordStore.h"
#include "tools/CatchLogAccess.h"
#include "tools/ChartFile.h"
#include "tools/DayRangeEdit.h"
#include "tools/RangeText.h"
#include "tools/TextTableModel.h"

namespace {

// "32", "45.5": centimetres to one decimal, without a trailing ".0".
std::string Centimetres(double value) {
  // Formats to one decimal, then drops a trailing ".0": 32.0 gives "32.0" and then "32", while
  // 45.46 gives "45.5" and is kept.
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string result = text;
  if (result.size() > 2 && result.compare(result.size() - 2, 2, ".0") == 0)
    result.resize(result.size() - 2);
  return result;
}

// Only the displayed text gets the placeholder; the combo box keeps the raw, possibly empty, name
// as its item data.
std::string OrNone(const std::string& text, const char* none) {
  return text.empty() ? Cp932(none) : text;
}

// `widestColumn` is the one column that stretches; the others stay at a fixed width.
QTableView* MakeTable(QWidget* parent, TextTableModel& model, const QString& name,
                      int widestColumn) {
  auto* table = new QTableView(parent);
  table->setAccessibleName(name);
  KeepOneTabStop(*table);
  table->setModel(&model);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setWordWrap(false);
  table->verticalHeader()->hide();
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows get a fixed height of the font height plus 8 pixels, so no row is measured against its
  // contents.
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
  // The column of names takes the width the others leave; no column is measured against its
  // texts, so that long lists cost nothing until seen.
  QHeaderView* columns = table->horizontalHeader();
  columns->setStretchLastSection(false);
  for (int column = 0; column < model.columnCount(); ++column)
    table->setColumnWidth(column, 96);
  columns->setSectionResizeMode(widestColumn, QHeaderView::Stretch);
  return table;
}

QPushButton* MakeButton(QWidget* parent, const char* caption) {
  return new QPushButton(ToQt(Cp932(caption)), parent);
}

// The buddy takes the focus when the caption's shortcut is used.
QLabel* MakeCaption(QWidget* parent, const char* caption, QWidget* buddy) {
  auto* label = new QLabel(ToQt(Cp932(caption)), parent);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

// The models are built in the initialiser list, so they exist before MakeTable binds the tables to
// them in the body below.
TfrmSeason::TfrmSeason(CatchLogAccess& catchLog)
    : catchLog_(catchLog),
      fishModel_(std::make_unique<TextTableModel>(
          std::vector<std::string>{Cp932("名称"), Cp932("匹数"), Cp932("最大サイズ")})),
      placeModel_(
          std::make_unique<TextTableModel>(std::vector<std::string>{Cp932("場所"), Cp932("匹数")})),
      unreadModel_(std::make_unique<TextTableModel>(
          std::vector<std::string>{Cp932("日付"), Cp932("名称"), Cp932("読めないサイズ")})) {
  ApplyWindowLook(*this, Cp932("集計"), WindowBorder::Sizeable);

  dateRange = new DayRangeEdit(this, "期間");
  btnWholeLog = MakeButton(this, "全期間");
  btnThisYear = MakeButton(this, "今年");
  btnLastYear = MakeButton(this, "昨年");
  lblCatches = new QLabel(this);
  grdFish = MakeTable(this, *fishModel_, QStringLiteral("魚ごとの釣果"), 0);
  grdPlaces = MakeTable(this, *placeModel_, QStringLiteral("場所ごとの釣果"), 0);
  grdUnreadSizes = MakeTable(this, *unreadModel_, QStringLiteral("読めないサイズ"), 2);
  chtMonths = new QChartView(this);
  chtMonths->setAccessibleName(QStringLiteral("月ごとの釣果"));
  chtMonths->setRenderHint(QPainter::Antialiasing);
  btnSaveMonths = MakeButton(this, "月ごとの釣果を保存…");
  cbFish = new QComboBox(this);
  cbFish->setAccessibleName(QStringLiteral("サイズを見る魚"));
  chtSizes = new QChartView(this);
  chtSizes->setAccessibleName(QStringLiteral("サイズの分布"));
  chtSizes->setRenderHint(QPainter::Antialiasing);
  btnSaveSizes = MakeButton(this, "サイズの分布を保存…");

  auto* rangeRow = new QHBoxLayout();
  rangeRow->addWidget(dateRange, 1);
  rangeRow->addWidget(btnWholeLog);
  rangeRow->addWidget(btnThisYear);
  rangeRow->addWidget(btnLastYear);
  auto* sizesRow = new QHBoxLayout();
  sizesRow->addWidget(MakeCaption(this, "魚", cbFish));
  sizesRow->addWidget(cbFish, 1);
  sizesRow->addWidget(btnSaveSizes);
  auto* monthsRow = new QHBoxLayout();
  monthsRow->addStretch();
  monthsRow->addWidget(btnSaveMonths);

  // The tables share the left column and the charts the right, each growing with the window.
  auto* tables = new QVBoxLayout();
  tables->addWidget(MakeCaption(this, "魚ごと", grdFish));
  tables->addWidget(grdFish, 1);
  tables->addWidget(MakeCaption(this, "場所ごと", grdPlaces));
  tables->addWidget(grdPlaces, 1);
  tables->addWidget(MakeCaption(this, "読めないサイズ", grdUnreadSizes));
  tables->addWidget(grdUnreadSizes, 1);
  auto* charts = new QVBoxLayout();
  charts->addWidget(chtMonths, 1);
  charts->addLayout(monthsRow);
  charts->addLayout(sizesRow);
  charts->addWidget(chtSizes, 1);
  auto* body = new QHBoxLayout();
  body->addLayout(tables, 2);
  body->addLayout(charts, 3);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(rangeRow);
  layout->addWidget(lblCatches);
  layout->addLayout(body, 1);

  // Each click handler and the fish choice run inside failure_boundary::Guarded, each from its own
  // lambda.
  const auto bind = [this](QPushButton* button, void (TfrmSeason::*handler)()) {
    connect(button, &QPushButton::clicked, this,
            [this, handler] { failure_boundary::Guarded([&] { (this->*handler)(); }); });
  };
  bind(btnWholeLog, &TfrmSeason::btnWholeLogClick);
  bind(btnThisYear, &TfrmSeason::btnThisYearClick);
  bind(btnLastYear, &TfrmSeason::btnLastYearClick);
  bind(btnSaveMonths, &TfrmSeason::btnSaveMonthsClick);
  bind(btnSaveSizes, &TfrmSeason::btnSaveSizesClick);
  connect(cbFish, &QComboBox::currentIndexChanged, this,
          [this] { failure_boundary::Guarded([&] { cbFishChange(); }); });
  // Any change of range, whether typed or set by a button or by Clear, sums everything again.
  dateRange->SetOnChange([this] { Refresh(); });
  resize(1000, 720);
}

TfrmSeason::~TfrmSeason() = default;

void TfrmSeason::Present() {
  Refresh();
  show();
  raise();
  activateWindow();
}

DayRange TfrmSeason::DateRange() const {
  return dateRange->Range();
}

void TfrmSeason::Refresh() {
  const RecordStore& store = catchLog_.CatchLog();
  summary_ = SummarizeSeason(store, dateRange->Range());
  // The revision is recorded so that changeEvent can tell whether the log has changed since this
  // summary was made.
  summedAt_ = store.Revision();

  std::string catches = FormatText(Cp932("釣果 %s 匹"), {std::to_string(summary_.catches)});
  if (summary_.undated > 0) {
    catches += FormatText(Cp932("（日付のないもの %s 匹）"), {std::to_string(summary_.undated)});
  }
  if (!summary_.unreadSizes.empty()) {
    catches +=
        FormatText(Cp932("　サイズ不明 %s 匹"), {std::to_string(summary_.unreadSizes.size())});
  }
  lblCatches->setText(ToQt(catches));

  // SetRows takes a row count and a callback that reads summary_ by index, so the tables show
  // whatever summary_ holds until the next Refresh replaces it. The third column shows "不明" when
  // Largest() has no value.
  fishModel_->SetRows(static_cast<int>(summary_.fish.size()), [this](int row, int column) {
    const SeasonSummary::Fish& fish = summary_.fish[static_cast<std::size_t>(row)];
    if (column == 0) return OrNone(fish.name, "（名称なし）");
    if (column == 1) return std::to_string(fish.count);
    const auto largest = fish.Largest();
    return largest ? Centimetres(*largest) + " cm" : Cp932("不明");
  });
  placeModel_->SetRows(static_cast<int>(summary_.places.size()), [this](int row, int column) {
    const SeasonSummary::Place& place = summary_.places[static_cast<std::size_t>(row)];
    return column == 0 ? OrNone(place.name, "（場所なし）") : std::to_string(place.count);
  });
  unreadModel_->SetRows(static_cast<int>(summary_.unreadSizes.size()), [this](int row, int column) {
    const auto& unread = summary_.unreadSizes[static_cast<std::size_t>(row)];
    return column == 0 ? unread.date : column == 1 ? unread.name : unread.size;
  });
  ShowMonths();

  // The fish chosen stays chosen while the range still holds it.
  const QString chosen = cbFish->currentData().toString();
  // Blocking signals keeps clear() and addItem() from calling cbFishChange on a half-filled list;
  // ShowSizes runs once, at the end.
  const QSignalBlocker quiet(cbFish);
  cbFish->clear();
  for (const SeasonSummary::Fish& fish : summary_.fish) {
    cbFish->addItem(ToQt(FormatText(Cp932("%s（%s 匹）"), {OrNone(fish.name, "（名称なし）"),
                                                           std::to_string(fish.count)})),
                    ToQt(fish.name));
  }
  cbFish->setCurrentIndex(std::max(cbFish->findData(chosen), 0));
  ShowSizes();
}

void TfrmSeason::ShowChart(QChartView& view, const BarChartData& data) {
  // QChartView::setChart gives up ownership of the previous chart without deleting it, so the
  // unique_ptr deletes the old chart when this function returns.
  const std::unique_ptr<QChart> previous(view.chart());
  view.setChart(MakeBarChart(data, ChartUse::Window).release());
  view.setAccessibleDescription(ToQt(BarChartText(data)));
}

void TfrmSeason::ShowMonths() {
  // The designated initialiser resets the categories and counts, so no bars are left over from the
  // last range.
  monthsChart_ = {.title = Cp932("月ごとの釣果"), .period = RangeText(dateRange->Range())};
  for (const SeasonSummary::Month& month : summary_.months) {
    char name[16];
    // Each category reads as a four-digit year, a slash and a two-digit month.
    std::snprintf(name, sizeof name, "%04d/%02d", month.year, month.month);
    monthsChart_.categories.emplace_back(name);
    monthsChart_.counts.push_back(month.count);
  }
  monthsChart_.labelled = LabelledMonths(summary_.months);
  ShowChart(*chtMonths, monthsChart_);
}

void TfrmSeason::ShowSizes() {
  // With no fish chosen, or an empty list whose index is -1, the chart keeps this default title
  // and has no bars.
  sizesChart_ = {.title = Cp932("サイズの分布"), .period = RangeText(dateRange->Range())};
  const int chosen = cbFish->currentIndex();
  if (chosen >= 0 && chosen < static_cast<int>(summary_.fish.size())) {
    const SeasonSummary::Fish& fish = summary_.fish[static_cast<std::size_t>(chosen)];
    sizesChart_.title =
        FormatText(Cp932("%s のサイズ（cm、%s 匹）"),
                   {OrNone(fish.name, "（名称なし）"), std::to_string(fish.sizes.size())});
    const SizeBins bins = BinSizes(fish.sizes);
    for (std::size_t bin = 0; bin < bins.counts.size(); ++bin) {
      // For example, if firstBin is 20 and binWidth is 5, bin 2 runs from 30 to 35 and is labelled
      // "30～35".
      const double from = bins.firstBin + static_cast<double>(bin) * bins.binWidth;
      sizesChart_.categories.push_back(Centimetres(from) + Cp932("～") +
                                       Centimetres(from + bins.binWidth));
    }
    sizesChart_.counts = bins.counts;
    sizesChart_.labelled = LabelledBars(bins.counts.size());
  }
  ShowChart(*chtSizes, sizesChart_);
}

void TfrmSeason::btnWholeLogClick() {
  // Clearing leaves the range open at both ends, which covers the whole log.
  dateRange->Clear();
}

void TfrmSeason::btnThisYearClick() {
  // Today's day number is turned into a civil date only to take its year; YearDays gives that
  // year's first and last days.
  const auto [first, last] = YearDays(CivilFromDayNumber(TodayDayNumber()).year);
  dateRange->SetRange(first, last);
}

void TfrmSeason::btnLastYearClick() {
  const auto [first, last] = YearDays(CivilFromDayNumber(TodayDayNumber()).year - 1);
  dateRange->SetRange(first, last);
}

void TfrmSeason::cbFishChange() {
  ShowSizes();
}

void TfrmSeason::btnSaveMonthsClick() {
  // Saves the chart data as last shown, not a fresh sum.
  SaveChartAs(*this, monthsChart_, Cp932("月ごとの釣果を保存"));
}

void TfrmSeason::btnSaveSizesClick() {
  SaveChartAs(*this, sizesChart_, Cp932("サイズの分布を保存"));
}

void TfrmSeason::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Coming back to the window after the catch log changed sums up again.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
      catchLog_.CatchLog().Revision() != summedAt_) {
    failure_boundary::Guarded([&] { Refresh(); });
  }
}
