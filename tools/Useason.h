#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

#include "storage/SeasonSummary.h"
#include "tools/BarChart.h"

class CatchLogAccess;
class DayRangeEdit;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class TextTableModel;

// The season window: for a date range (the whole log unless one is set; this year and last
// year a click away) the number of catches, each fish's count and largest size, each place's
// count, the catches of each month as a bar chart, the sizes of one chosen fish as a
// histogram, and the catches whose size could not be read. Each chart can be saved as a PNG
// picture or an SVG drawing, and is told to a screen reader as text with its figures.
class TfrmSeason : public QWidget {
 public:
  explicit TfrmSeason(CatchLogAccess& catchLog);
  ~TfrmSeason() override;

  // Shows the window, summed up afresh, and brings it to the front.
  void Present();
  // Sums up the range as it stands.
  void Refresh();
  // The range shown, as day numbers, both included: open at both ends while none is set.
  DayRange DateRange() const;

  void btnWholeLogClick();
  void btnThisYearClick();
  void btnLastYearClick();
  void cbFishChange();
  void btnSaveMonthsClick();
  void btnSaveSizesClick();

  const SeasonSummary& Summary() const { return summary_; }
  const BarChartData& MonthsChart() const { return monthsChart_; }
  const BarChartData& SizesChart() const { return sizesChart_; }

  DayRangeEdit* dateRange;
  QPushButton* btnWholeLog;
  QPushButton* btnThisYear;
  QPushButton* btnLastYear;
  QLabel* lblCatches;
  QTableView* grdFish;
  QTableView* grdPlaces;
  QTableView* grdUnreadSizes;
  QChartView* chtMonths;
  QPushButton* btnSaveMonths;
  QComboBox* cbFish;
  QChartView* chtSizes;
  QPushButton* btnSaveSizes;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void ShowMonths();
  void ShowSizes();
  // Puts the chart drawn from `data` into `view`, with its figures as the view's description.
  static void ShowChart(QChartView& view, const BarChartData& data);

  CatchLogAccess& catchLog_;
  SeasonSummary summary_;
  std::uint64_t summedAt_ = 0;  // the store's revision the summary was made at
  std::unique_ptr<TextTableModel> fishModel_;
  std::unique_ptr<TextTableModel> placeModel_;
  std::unique_ptr<TextTableModel> unreadModel_;
  BarChartData monthsChart_;
  BarChartData sizesChart_;
};
