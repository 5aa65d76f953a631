#include "tools/Useason.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QValueAxis>

#include <algorithm>
#include <cstdio>

#include "controls/DatePicker.h"
#include "controls/FailureBoundary.h"
#include "controls/OneStopTable.h"
#include "controls/QtText.h"
#include "controls/WindowLook.h"
#include "platform/Calendar.h"
#include "platform/MessageText.h"
#include "storage/RecordStore.h"
#include "tools/CatchLogAccess.h"
#include "tools/ChartFile.h"
#include "tools/DayRangeEdit.h"
#include "tools/TextTableModel.h"

namespace {

// "32", "45.5": centimetres to one decimal, without a trailing ".0".
std::string Centimetres(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string result = text;
  if (result.size() > 2 && result.compare(result.size() - 2, 2, ".0") == 0)
    result.resize(result.size() - 2);
  return result;
}

std::string OrNone(const std::string& text, const char* none) {
  return text.empty() ? Cp932(none) : text;
}

QTableView* MakeTable(QWidget* parent, TextTableModel& model, const QString& name) {
  auto* table = new QTableView(parent);
  table->setAccessibleName(name);
  KeepOneTabStop(*table);
  table->setModel(&model);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setWordWrap(false);
  table->verticalHeader()->hide();
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

QPushButton* MakeButton(QWidget* parent, const char* caption) {
  return new QPushButton(ToQt(Cp932(caption)), parent);
}

// Puts a fresh chart of bars into `view`: one bar per category, counts on an axis of whole
// numbers. The view's previous chart is deleted.
void ShowBars(QChartView& view, const std::string& title, const QStringList& categories,
              const std::vector<int>& counts) {
  auto chart = std::make_unique<QChart>();
  chart->setTitle(ToQt(title));
  chart->legend()->hide();
  auto* bars = new QBarSet(ToQt(Cp932("釣果")));
  int highest = 0;
  for (int count : counts) {
    *bars << count;
    highest = std::max(highest, count);
  }
  auto* series = new QBarSeries();
  series->append(bars);
  series->setBarWidth(0.9);
  chart->addSeries(series);
  auto* xAxis = new QBarCategoryAxis();
  xAxis->append(categories);
  xAxis->setLabelsAngle(categories.size() > 6 ? -90 : 0);
  chart->addAxis(xAxis, Qt::AlignBottom);
  series->attachAxis(xAxis);
  auto* yAxis = new QValueAxis();
  yAxis->setLabelFormat(QStringLiteral("%d"));
  yAxis->setRange(0, std::max(highest, 1));
  yAxis->setTickCount(std::min(std::max(highest, 1), 5) + 1);
  chart->addAxis(yAxis, Qt::AlignLeft);
  series->attachAxis(yAxis);
  const std::unique_ptr<QChart> previous(view.chart());
  view.setChart(chart.release());
}

}  // namespace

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
  grdFish = MakeTable(this, *fishModel_, QStringLiteral("魚ごとの釣果"));
  grdPlaces = MakeTable(this, *placeModel_, QStringLiteral("場所ごとの釣果"));
  grdUnreadSizes = MakeTable(this, *unreadModel_, QStringLiteral("読めないサイズ"));
  chtMonths = new QChartView(this);
  chtMonths->setAccessibleName(QStringLiteral("月ごとの釣果"));
  chtMonths->setRenderHint(QPainter::Antialiasing);
  btnSaveMonths = MakeButton(this, "グラフを保存…");
  cbFish = new QComboBox(this);
  cbFish->setAccessibleName(QStringLiteral("サイズを見る魚"));
  chtSizes = new QChartView(this);
  chtSizes->setAccessibleName(QStringLiteral("サイズの分布"));
  chtSizes->setRenderHint(QPainter::Antialiasing);
  btnSaveSizes = MakeButton(this, "グラフを保存…");

  auto* rangeRow = new QHBoxLayout();
  rangeRow->addWidget(dateRange, 1);
  rangeRow->addWidget(btnWholeLog);
  rangeRow->addWidget(btnThisYear);
  rangeRow->addWidget(btnLastYear);
  auto* sizesRow = new QHBoxLayout();
  auto* fishLabel = new QLabel(ToQt(Cp932("魚")), this);
  fishLabel->setBuddy(cbFish);
  sizesRow->addWidget(fishLabel);
  sizesRow->addWidget(cbFish, 1);
  sizesRow->addWidget(btnSaveSizes);
  auto* monthsRow = new QHBoxLayout();
  monthsRow->addStretch();
  monthsRow->addWidget(btnSaveMonths);

  auto* layout = new QGridLayout(this);
  layout->addLayout(rangeRow, 0, 0, 1, 2);
  layout->addWidget(lblCatches, 1, 0, 1, 2);
  layout->addWidget(grdFish, 2, 0);
  layout->addWidget(grdPlaces, 3, 0);
  layout->addWidget(grdUnreadSizes, 4, 0, 2, 1);
  layout->addWidget(chtMonths, 2, 1, 2, 1);
  layout->addLayout(monthsRow, 4, 1);
  layout->addLayout(sizesRow, 5, 1);
  layout->addWidget(chtSizes, 6, 1);
  layout->addWidget(new QWidget(this), 6, 0);
  layout->setColumnStretch(0, 2);
  layout->setColumnStretch(1, 3);
  layout->setRowStretch(2, 1);
  layout->setRowStretch(3, 1);
  layout->setRowStretch(6, 2);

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

std::pair<int, int> TfrmSeason::DateRange() const {
  const DayRange range = dateRange->Range();
  return {range.first.value_or(kFirstDayNumber), range.last.value_or(kLastDayNumber)};
}

void TfrmSeason::Refresh() {
  const RecordStore& store = catchLog_.CatchLog();
  summary_ = SummarizeSeason(store, dateRange->Range());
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

void TfrmSeason::ShowMonths() {
  QStringList months;
  std::vector<int> counts;
  for (const SeasonSummary::Month& month : summary_.months) {
    months << QStringLiteral("%1/%2")
                  .arg(month.year, 4, 10, QLatin1Char('0'))
                  .arg(month.month, 2, 10, QLatin1Char('0'));
    counts.push_back(month.count);
  }
  ShowBars(*chtMonths, Cp932("月ごとの釣果"), months, counts);
}

void TfrmSeason::ShowSizes() {
  const int chosen = cbFish->currentIndex();
  if (chosen < 0 || chosen >= static_cast<int>(summary_.fish.size())) {
    ShowBars(*chtSizes, Cp932("サイズの分布"), {}, {});
    return;
  }
  const SeasonSummary::Fish& fish = summary_.fish[static_cast<std::size_t>(chosen)];
  const SizeBins bins = BinSizes(fish.sizes);
  QStringList labels;
  for (std::size_t bin = 0; bin < bins.counts.size(); ++bin) {
    const double from = bins.firstBin + static_cast<double>(bin) * bins.binWidth;
    labels << ToQt(Centimetres(from) + Cp932("～") + Centimetres(from + bins.binWidth));
  }
  ShowBars(*chtSizes,
           FormatText(Cp932("%s のサイズ（cm、%s 匹）"),
                      {OrNone(fish.name, "（名称なし）"), std::to_string(fish.sizes.size())}),
           labels, bins.counts);
}

void TfrmSeason::btnWholeLogClick() {
  dateRange->Clear();
}

void TfrmSeason::btnThisYearClick() {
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
  SaveChartAs(*chtMonths, Cp932("月ごとの釣果を保存"));
}

void TfrmSeason::btnSaveSizesClick() {
  SaveChartAs(*chtSizes, Cp932("サイズの分布を保存"));
}

void TfrmSeason::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Coming back to the window after the catch log changed sums up again.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
      catchLog_.CatchLog().Revision() != summedAt_) {
    failure_boundary::Guarded([&] { Refresh(); });
  }
}
