#include <QAccessible>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QValueAxis>

#include <gtest/gtest.h>

#include "controls/DatePicker.h"
#include "platform/Calendar.h"
#include "platform/Failure.h"
#include "platform/JapaneseLocale.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/FakeCatchLog.h"
#include "tools/ChartFile.h"
#include "tools/DayRangeEdit.h"
#include "tools/Useason.h"

namespace {

// A date of this year or last ("2026/04/01"), so that the one-click ranges have catches.
std::string DateOfYear(int yearsAgo, const char* monthAndDay) {
  const int year = CivilFromDayNumber(TodayDayNumber()).year - yearsAgo;
  return std::to_string(year) + "/" + monthAndDay;
}

class SeasonWindowTest : public testing::Test {
 protected:
  SeasonWindowTest() {
    const std::string thisApril = DateOfYear(0, "04/01");
    const std::string thisMay = DateOfYear(0, "05/20");
    const std::string lastJune = DateOfYear(1, "06/02");
    catchLog.Add(thisApril.c_str(), "イワナ", "32cm", "奥只見");
    catchLog.Add(thisApril.c_str(), "ｲﾜﾅ", "１尺", "奥只見");
    catchLog.Add(thisMay.c_str(), "いわな", "280mm", "銀山平");
    catchLog.Add(thisMay.c_str(), "イワナ", "大物", "銀山平");
    catchLog.Add(lastJune.c_str(), "ヤマメ", "25センチ", "奥只見");
    window.Present();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  QString Cell(QTableView* table, int row, int column) {
    return table->model()->index(row, column).data().toString();
  }
  static std::pair<int, int> RangeOf(const TfrmSeason& season) {
    const DayRange range = season.DateRange();
    return {range.first.value_or(0), range.last.value_or(0)};
  }
  // The heights of the bars a chart shows.
  static std::vector<int> Bars(QChartView* view) {
    std::vector<int> bars;
    const auto series = view->chart()->series();
    if (series.isEmpty()) return bars;
    QBarSet* set = static_cast<QBarSeries*>(series.first())->barSets().first();
    for (int i = 0; i < set->count(); ++i)
      bars.push_back(static_cast<int>(set->at(i)));
    return bars;
  }

  FakeCatchLog catchLog;
  TfrmSeason window{catchLog};
};

}  // namespace

TEST_F(SeasonWindowTest, TheWholeLogByDefault) {
  EXPECT_EQ(window.lblCatches->text(), QStringLiteral("釣果 5 匹　サイズ不明 1 匹"));
  EXPECT_FALSE(window.DateRange().first);
  EXPECT_FALSE(window.DateRange().last);
  // Per fish: count and largest size; widths and kana make one fish.
  EXPECT_EQ(Cell(window.grdFish, 0, 0), QStringLiteral("イワナ"));
  EXPECT_EQ(Cell(window.grdFish, 0, 1), QStringLiteral("4"));
  EXPECT_EQ(Cell(window.grdFish, 0, 2), QStringLiteral("32 cm"));
  EXPECT_EQ(Cell(window.grdFish, 1, 0), QStringLiteral("ヤマメ"));
  EXPECT_EQ(Cell(window.grdFish, 1, 2), QStringLiteral("25 cm"));
  // Per place.
  EXPECT_EQ(Cell(window.grdPlaces, 0, 0), QStringLiteral("奥只見"));
  EXPECT_EQ(Cell(window.grdPlaces, 0, 1), QStringLiteral("3"));
  // The unreadable size is listed, not guessed.
  ASSERT_EQ(window.grdUnreadSizes->model()->rowCount(), 1);
  EXPECT_EQ(Cell(window.grdUnreadSizes, 0, 2), QStringLiteral("大物"));
  // Months from last June to this May, the empty ones included.
  const std::vector<int> months = Bars(window.chtMonths);
  ASSERT_EQ(months.size(), 12u);
  EXPECT_EQ(months.front(), 1);
  EXPECT_EQ(months[10], 2);
  EXPECT_EQ(months[11], 2);
}

TEST_F(SeasonWindowTest, ThisYearAndLastYearAreOneClickAway) {
  QTest::mouseClick(window.btnThisYear, Qt::LeftButton);
  const int year = CivilFromDayNumber(TodayDayNumber()).year;
  EXPECT_EQ(RangeOf(window), YearDays(year));
  EXPECT_EQ(window.Summary().catches, 4);
  // All twelve months of the year, the empty ones too.
  EXPECT_EQ(Bars(window.chtMonths), (std::vector<int>{0, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 0}));
  QTest::mouseClick(window.btnLastYear, Qt::LeftButton);
  EXPECT_EQ(RangeOf(window), YearDays(year - 1));
  EXPECT_EQ(window.lblCatches->text(), QStringLiteral("釣果 1 匹"));
  QTest::mouseClick(window.btnWholeLog, Qt::LeftButton);
  EXPECT_EQ(window.Summary().catches, 5);
  EXPECT_FALSE(window.dateRange->cbUse->isChecked());
}

TEST_F(SeasonWindowTest, TheChosenFishsSizesMakeTheHistogram) {
  ASSERT_EQ(window.cbFish->count(), 2);
  // イワナ: 28, 30.3 and 32 cm in bins of 1 cm from 28.
  EXPECT_EQ(Bars(window.chtSizes), (std::vector<int>{1, 0, 1, 0, 1}));
  window.cbFish->setFocus();
  QTest::keyClick(window.cbFish, Qt::Key_Down);
  EXPECT_EQ(window.cbFish->currentIndex(), 1);
  EXPECT_EQ(Bars(window.chtSizes), std::vector<int>{1});
  // The choice stays when the range changes and still holds the fish.
  QTest::mouseClick(window.btnLastYear, Qt::LeftButton);
  EXPECT_EQ(window.cbFish->currentText(), QStringLiteral("ヤマメ（1 匹）"));
}

TEST_F(SeasonWindowTest, TheCatchLogChangingWhileAwayIsSummedAgainOnReturn) {
  catchLog.Add(DateOfYear(0, "05/21").c_str(), "アユ", "20cm", "North Bank");
  EXPECT_EQ(window.Summary().catches, 5);
  window.Present();
  EXPECT_EQ(window.Summary().catches, 6);
}

TEST_F(SeasonWindowTest, EachChartIsSavedAsPngOrSvg) {
  TempFolder folder;
  SaveChart(window.MonthsChart(), folder.Path("months.png"));
  QImage png;
  ASSERT_TRUE(png.loadFromData(QByteArray::fromStdString(folder.Read("months.png")), "PNG"));
  EXPECT_EQ(png.size(), QSize(kSavedChartWidth, kSavedChartHeight));  // not the window's size
  EXPECT_GE(png.width(), 1200);
  EXPECT_GE(png.height(), 600);
  SaveChart(window.SizesChart(), folder.Path("sizes.SVG"));
  const QString svg = QString::fromStdString(folder.Read("sizes.SVG"));
  EXPECT_TRUE(svg.contains(QStringLiteral("<svg")));
  // The title, with the period, stands whole in one text element.
  EXPECT_TRUE(svg.contains(QStringLiteral(">イワナ のサイズ（cm、3 匹）（全期間）</text>")))
      << svg.toStdString();

  // Through the button: the file name typed into the dialog, the kind from its ending.
  ModalAnswer answer([&](QWidget& dialog) {
    auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nameEdit, nullptr);
    // Set whole: typed, the folder part would open the completer's list over the edit.
    nameEdit->setText(QString::fromStdString(folder.Path("chosen.svg")));
    QTest::keyClick(nameEdit, Qt::Key_Return);
  });
  QTest::mouseClick(window.btnSaveMonths, Qt::LeftButton);
  EXPECT_EQ(answer.Answered(), 1);
  EXPECT_NE(folder.Read("chosen.svg").find("<svg"), std::string::npos);
}

TEST_F(SeasonWindowTest, ASaveThatCannotBeMadeFailsAndMakesNothing) {
  TempFolder folder;
  EXPECT_THROW(SaveChart(window.MonthsChart(), folder.Path("gone/months.png")), Failure);
  EXPECT_TRUE(folder.Names().empty());
}

namespace {

// What a chart's axes show: the counts at the count axis's ticks, and each label under the
// bars with the bar it stands at.
struct Axes {
  std::vector<double> countTicks;
  std::vector<std::pair<double, QString>> labels;
};

Axes AxesOf(QChartView* view) {
  Axes axes;
  for (QAbstractAxis* axis : view->chart()->axes()) {
    if (auto* categories = qobject_cast<QCategoryAxis*>(axis)) {
      for (const QString& label : categories->categoriesLabels())
        axes.labels.emplace_back(categories->endValue(label), label);
    } else if (auto* counts = qobject_cast<QValueAxis*>(axis)) {
      EXPECT_EQ(counts->tickType(), QValueAxis::TicksDynamic);
      for (double tick = counts->tickAnchor(); tick <= counts->max() + 1e-9;
           tick += counts->tickInterval())
        axes.countTicks.push_back(tick);
      EXPECT_EQ(counts->min(), 0);
    }
  }
  return axes;
}

}  // namespace

// Four years of catches, April 2021 to March 2025, 0 to 7 a month.
class FourYearSeasonTest : public testing::Test {
 protected:
  FourYearSeasonTest() {
    for (int month = 0; month < 48; ++month) {
      const int year = 2021 + (month + 3) / 12;
      const int monthOfYear = (month + 3) % 12 + 1;
      char date[16];
      std::snprintf(date, sizeof date, "%04d/%02d/10", year, monthOfYear);
      for (int n = 0; n < month % 8; ++n)
        catchLog.Add(date, "ヤマメ", n % 2 ? "25cm" : "30cm～35cm", "㈱釣り堀");
      if (month % 8 == 0) catchLog.Add(date, "イワナ", "30㌢", "(株)釣り堀");
    }
    window.Present();
  }
  FakeCatchLog catchLog;
  TfrmSeason window{catchLog};
};

TEST_F(FourYearSeasonTest, TheAxesCarryRoundTicksAndReadableMonths) {
  const Axes months = AxesOf(window.chtMonths);
  EXPECT_EQ(months.countTicks, (std::vector<double>{0, 2, 4, 6, 8}));  // highest is 7
  // Forty-eight months: a label each January and July, at its own month's bar.
  ASSERT_EQ(months.labels.size(), 8u);
  EXPECT_EQ(months.labels[0], std::make_pair(3.0, QStringLiteral("2021/07")));
  EXPECT_EQ(months.labels[1], std::make_pair(9.0, QStringLiteral("2022/01")));
  EXPECT_EQ(months.labels[7], std::make_pair(45.0, QStringLiteral("2025/01")));

  // 昨年 and 今年 show their twelve months, each labelled.
  window.dateRange->SetRange(YearDays(2024).first, YearDays(2024).second);
  const Axes year = AxesOf(window.chtMonths);
  ASSERT_EQ(year.labels.size(), 12u);
  EXPECT_EQ(year.labels.front().second, QStringLiteral("2024/01"));
  EXPECT_EQ(year.labels.back(), std::make_pair(11.0, QStringLiteral("2024/12")));
  window.dateRange->SetRange(YearDays(2026).first, YearDays(2026).second);
  EXPECT_EQ(AxesOf(window.chtMonths).labels.size(), 12u);  // no catches, still a year
  EXPECT_EQ(AxesOf(window.chtMonths).countTicks, (std::vector<double>{0, 1}));
}

TEST_F(FourYearSeasonTest, RangesAndCompatibilityCharactersAreReadByOneRule) {
  // "30cm～35cm" is a range: listed as unreadable, never read as 30 cm. "30㌢" is 30 cm.
  const SeasonSummary& summary = window.Summary();
  ASSERT_FALSE(summary.unreadSizes.empty());
  EXPECT_EQ(summary.unreadSizes.front().size, Cp932("30cm～35cm"));
  const auto iwana = std::find_if(summary.fish.begin(), summary.fish.end(),
                                  [](const auto& fish) { return fish.name == Cp932("イワナ"); });
  ASSERT_NE(iwana, summary.fish.end());
  EXPECT_EQ(iwana->Largest(), 30);
  // ㈱釣り堀 and (株)釣り堀 are one place.
  ASSERT_EQ(summary.places.size(), 1u);
  EXPECT_EQ(summary.places[0].count, summary.catches);
}

TEST_F(FourYearSeasonTest, EachChartIsToldAsTextWithItsFigures) {
  // As the accessibility interface gives it, on a chart the keyboard reaches.
  const auto description = [](QWidget* chart) {
    EXPECT_TRUE(chart->focusPolicy() & Qt::TabFocus);
    return QAccessible::queryAccessibleInterface(chart)->text(QAccessible::Description);
  };
  const QString months = description(window.chtMonths);
  EXPECT_TRUE(months.startsWith(
      QStringLiteral("月ごとの釣果（全期間）：2021/04 1 匹、2021/05 1 匹、2021/06 2 匹、")))
      << months.toStdString();
  EXPECT_TRUE(months.endsWith(QStringLiteral("、2025/03 7 匹。"))) << months.toStdString();
  const QString sizes = description(window.chtSizes);
  EXPECT_TRUE(
      sizes.startsWith(QStringLiteral("ヤマメ のサイズ（cm、72 匹）（全期間）：25～26 72 匹。")))
      << sizes.toStdString();
}

TEST_F(FourYearSeasonTest, TheTablesTakeTheSpaceAndEachSaveButtonNamesItsChart) {
  EXPECT_EQ(window.btnSaveMonths->text(), QStringLiteral("月ごとの釣果を保存…"));
  EXPECT_EQ(window.btnSaveSizes->text(), QStringLiteral("サイズの分布を保存…"));
  const auto check = [&] {
    QCoreApplication::processEvents();
    const QRect months = window.btnSaveMonths->geometry();
    const QRect sizes = window.btnSaveSizes->geometry();
    EXPECT_FALSE(months.intersects(sizes));
    // The three tables fill the height below the range and the count, together.
    int tables = 0;
    for (QTableView* table : {window.grdFish, window.grdPlaces, window.grdUnreadSizes})
      tables += table->height();
    EXPECT_GT(tables, (window.height() - window.grdFish->y()) * 3 / 4);
  };
  window.resize(1000, 720);
  check();
  window.resize(1600, 1100);
  check();
  EXPECT_GT(window.grdFish->height(), 250);
}
