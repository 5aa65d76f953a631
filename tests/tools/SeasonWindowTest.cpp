#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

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
  EXPECT_EQ(window.DateRange(), std::make_pair(kFirstDayNumber, kLastDayNumber));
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
  EXPECT_EQ(window.DateRange(), YearDays(year));
  EXPECT_EQ(window.Summary().catches, 4);
  EXPECT_EQ(Bars(window.chtMonths), (std::vector<int>{2, 2}));
  QTest::mouseClick(window.btnLastYear, Qt::LeftButton);
  EXPECT_EQ(window.DateRange(), YearDays(year - 1));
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
  SaveChart(*window.chtMonths, folder.Path("months.png"));
  EXPECT_EQ(folder.Read("months.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  SaveChart(*window.chtSizes, folder.Path("sizes.SVG"));
  const std::string svg = folder.Read("sizes.SVG");
  EXPECT_NE(svg.find("<svg"), std::string::npos);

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
  EXPECT_THROW(SaveChart(*window.chtMonths, folder.Path("gone/months.png")), Failure);
  EXPECT_TRUE(folder.Names().empty());
}
