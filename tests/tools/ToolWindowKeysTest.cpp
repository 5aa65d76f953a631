#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/ByteLimitedEdit.h"
#include "controls/CalendarDropDown.h"
#include "controls/DatePicker.h"
#include "controls/ToolWindowRules.h"
#include "platform/Calendar.h"
#include "storage/CsvWriter.h"
#include "tests/support/KeyInput.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/FakeCatchLog.h"
#include "tools/DayRangeEdit.h"
#include "tools/UcsvImport.h"
#include "tools/UfindCatch.h"
#include "tools/Useason.h"

// The keys of the tool windows, pressed as a user presses them: a table is one stop of the Tab
// order, Escape closes the window, and the 期間 dates are typed as in the catch log window.
namespace {

// A catch log whose every table has rows: three fish, two places, two sizes that cannot be
// read.
void FillLog(FakeCatchLog& log) {
  log.Add("2024/04/01", "イワナ", "32cm", "奥只見");
  log.Add("2024/05/10", "ヤマメ", "25cm", "銀山平");
  log.Add("2025/06/12", "イワナ", "大物", "奥只見");
  log.Add("2025/07/01", "アユ", "?", "銀山平");
}

// A tool window as the catch log window opens it, with the table under test.
struct Opened {
  std::unique_ptr<QWidget> window;
  QTableView* table;
  std::function<void()> present;
};

struct TableCase {
  const char* name;
  std::function<Opened(FakeCatchLog&, const TempFolder&)> open;
};

void PrintTo(const TableCase& tableCase, std::ostream* out) {
  *out << tableCase.name;
}

template <typename Window>
Opened Open(FakeCatchLog& log, QTableView* Window::*table) {
  auto window = std::make_unique<Window>(log);
  Window& made = *window;
  return {std::move(window), made.*table, [&made] { made.Present(); }};
}

std::vector<TableCase> TableCases() {
  return {
      {"find results",
       [](FakeCatchLog& log, const TempFolder&) { return Open(log, &TfrmFindCatch::grdResults); }},
      {"season fish",
       [](FakeCatchLog& log, const TempFolder&) { return Open(log, &TfrmSeason::grdFish); }},
      {"season places",
       [](FakeCatchLog& log, const TempFolder&) { return Open(log, &TfrmSeason::grdPlaces); }},
      {"season unread sizes",
       [](FakeCatchLog& log, const TempFolder&) { return Open(log, &TfrmSeason::grdUnreadSizes); }},
      {"import preview",
       [](FakeCatchLog& log, const TempFolder& folder) {
         // The log's own rows written out and read back: a row each, already in the log.
         csv::WriteCsvFile(folder.Path("rows.csv"),
                           csv::MakeCsv(log.CatchLog(), csv::Encoding::Utf8).bytes);
         Opened opened = Open(log, &TfrmCsvImport::grdPreview);
         auto& window = static_cast<TfrmCsvImport&>(*opened.window);
         window.edtFileName->SetText(folder.Path("rows.csv"));
         window.btnReadClick();
         return opened;
       }},
  };
}

class ToolWindowKeysTest : public testing::TestWithParam<TableCase> {
 protected:
  ToolWindowKeysTest() {
    FillLog(log);
    owner.resize(400, 300);
    owner.show();
    opened = GetParam().open(log, folder);
    ApplyToolWindowRules(*opened.window, owner);
    Present();
  }

  void Present() {
    opened.present();
    ASSERT_TRUE(QTest::qWaitForWindowActive(opened.window.get()));
  }

  static QWidget* Focused() { return QApplication::focusWidget(); }
  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Focused(), key, modifiers);
  }

  // Every control that Tab should reach in the window: enabled, shown, taking Tab focus.
  std::set<QWidget*> TabStops() const {
    std::set<QWidget*> stops;
    for (QWidget* child : opened.window->findChildren<QWidget*>()) {
      if (child->isVisibleTo(opened.window.get()) && child->isEnabled() &&
          (child->focusPolicy() & Qt::TabFocus) && child->focusProxy() == nullptr)
        stops.insert(child);
    }
    return stops;
  }

  // Presses Tab (or Shift+Tab) until the focus has been round the window twice, and gives the
  // controls it stood on, in order.
  std::vector<QWidget*> TabRound(Qt::KeyboardModifiers modifiers) {
    std::vector<QWidget*> visited;
    const std::size_t stops = TabStops().size();
    for (std::size_t press = 0; press < 2 * stops + 2 && press < 200; ++press) {
      Press(Qt::Key_Tab, modifiers);
      visited.push_back(Focused());
    }
    return visited;
  }

  void ExpectTheTableIsOneStopAmongAll(Qt::KeyboardModifiers modifiers) {
    const std::vector<QWidget*> visited = TabRound(modifiers);
    const std::set<QWidget*> reached(visited.begin(), visited.end());
    for (QWidget* stop : TabStops())
      EXPECT_TRUE(reached.count(stop)) << "never reached: " << stop->metaObject()->className()
                                       << " " << stop->accessibleName().toStdString();
    // Never two presses in a row on the table.
    for (std::size_t i = 1; i < visited.size(); ++i)
      EXPECT_FALSE(visited[i] == opened.table && visited[i - 1] == opened.table) << "press " << i;
  }

  FakeCatchLog log;
  TempFolder folder;
  QWidget owner;
  Opened opened;
};

}  // namespace

TEST_P(ToolWindowKeysTest, TheTableIsOneTabStopAndTheArrowsMoveWithinIt) {
  ASSERT_GE(opened.table->model()->rowCount(), 2);
  ExpectTheTableIsOneStopAmongAll(Qt::NoModifier);
  ExpectTheTableIsOneStopAmongAll(Qt::ShiftModifier);

  // Into the table by Tab: its current row is selected; the arrows move it; Tab leaves.
  for (int press = 0; press < 200 && Focused() != opened.table; ++press)
    Press(Qt::Key_Tab);
  ASSERT_EQ(Focused(), opened.table);
  const int row = opened.table->currentIndex().row();
  EXPECT_TRUE(opened.table->selectionModel()->isRowSelected(row, {}));
  Press(Qt::Key_Down);
  EXPECT_EQ(opened.table->currentIndex().row(), row + 1);
  EXPECT_EQ(Focused(), opened.table);
  Press(Qt::Key_Tab);
  QWidget* after = Focused();
  EXPECT_NE(after, opened.table);
  Press(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Focused(), opened.table);
  Press(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_NE(Focused(), opened.table);
}

TEST_P(ToolWindowKeysTest, EscapeClosesAndTheWindowOpenedAgainIsNotTrapped) {
  // Closed with the focus in the table, as the trapped user would have left it.
  for (int press = 0; press < 200 && Focused() != opened.table; ++press)
    Press(Qt::Key_Tab);
  ASSERT_EQ(Focused(), opened.table);
  Press(Qt::Key_Escape);
  EXPECT_FALSE(opened.window->isVisible());
  Present();
  ExpectTheTableIsOneStopAmongAll(Qt::NoModifier);
  ExpectTheTableIsOneStopAmongAll(Qt::ShiftModifier);
  // Escape from any control closes the window.
  Press(Qt::Key_Tab);
  Press(Qt::Key_Escape);
  EXPECT_FALSE(opened.window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(EveryToolTable, ToolWindowKeysTest, testing::ValuesIn(TableCases()),
                         [](const testing::TestParamInfo<TableCase>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

namespace {

class RangeKeysTest : public testing::Test {
 protected:
  RangeKeysTest() {
    FillLog(log);
    owner.show();
    ApplyToolWindowRules(window, owner);
    window.Present();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  FakeCatchLog log;
  QWidget owner;
  TfrmFindCatch window{log};
};

}  // namespace

TEST_F(RangeKeysTest, TheDatesAreTypedPartByPartAsInTheCatchLogWindow) {
  // From the text box: Tab to the range's box, Space ticks it, Tab to the first date.
  ASSERT_EQ(QApplication::focusWidget(), window.edtFindText);
  QTest::keyClick(window.edtFindText, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), window.dateRange->cbUse);
  QTest::keyClick(window.dateRange->cbUse, Qt::Key_Space);
  ASSERT_TRUE(window.dateRange->cbUse->isChecked());
  QTest::keyClick(window.dateRange->cbUse, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), window.dateRange->dtFirst);
  // 2004 Right 06 Right 01.
  DatePicker& first = *window.dateRange->dtFirst;
  TypeText(first, QStringLiteral("2004"));
  QTest::keyClick(&first, Qt::Key_Right);
  TypeText(first, QStringLiteral("06"));
  QTest::keyClick(&first, Qt::Key_Right);
  TypeText(first, QStringLiteral("01"));
  EXPECT_EQ(first.text(), QStringLiteral("2004/06/01"));
  EXPECT_EQ(window.dateRange->Range().first, DayNumberFromCivil({2004, 6, 1}));
  // The screen reader's value: the date as shown, the part being edited its number.
  QAccessibleInterface* picker = QAccessible::queryAccessibleInterface(&first);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->text(QAccessible::Value), QStringLiteral("2004/06/01"));
  EXPECT_EQ(picker->text(QAccessible::Name), QStringLiteral("期間の開始日"));
  ASSERT_NE(picker->valueInterface(), nullptr);
  EXPECT_EQ(picker->valueInterface()->currentValue().toInt(), 1);
  // The results follow the range: from 2004/06/01 to today, then from 2025/06/01.
  EXPECT_EQ(window.grdResults->model()->rowCount(), 4);
  QTest::keyClick(&first, Qt::Key_Left);
  QTest::keyClick(&first, Qt::Key_Left);
  TypeText(first, QStringLiteral("2025"));
  QTest::keyClick(&first, Qt::Key_Right);
  EXPECT_EQ(window.grdResults->model()->rowCount(), 2);
  // Tab leaves the date at once, for the second date.
  QTest::keyClick(&first, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window.dateRange->dtLast);
}

TEST_F(RangeKeysTest, TypingHearsTheCountAndLeavesTheResultsUnselected) {
  TypeText(*window.edtFindText, QStringLiteral("イワナ"));
  EXPECT_EQ(window.lblCount->text(), QStringLiteral("2 件"));
  // Enter still has a result to show, though none is selected for a screen reader to read.
  EXPECT_TRUE(window.grdResults->currentIndex().isValid());
  EXPECT_FALSE(window.grdResults->selectionModel()->hasSelection());
  QTest::keyClick(window.edtFindText, Qt::Key_Return);
  EXPECT_EQ(log.shown, std::vector<int>{0});
  // The count is told as a notification holding it.
  bool told = false;
  for (QWidget* child : window.lblCount->findChildren<QWidget*>()) {
    QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(child);
    if (notice != nullptr && notice->role() == QAccessible::Notification && child->isVisible() &&
        notice->text(QAccessible::Name) == QStringLiteral("2 件"))
      told = true;
  }
  EXPECT_TRUE(told);
}

TEST_F(RangeKeysTest, EscapeClosesADroppedDownCalendarBeforeTheWindow) {
  window.dateRange->cbUse->setChecked(true);
  DatePicker& first = *window.dateRange->dtFirst;
  first.setFocus(Qt::TabFocusReason);
  QTest::keyClick(&first, Qt::Key_F4);
  ASSERT_TRUE(first.Calendar().isVisible());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(first.Calendar().isVisible());
  EXPECT_TRUE(window.isVisible());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}
