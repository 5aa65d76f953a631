/*
 * Exercises DatePicker, a date field split into year, month and day parts, both on its own and
 * inside the PickerInWindow fixture, which places it between two line edits in an active window.
 * Each fixture test first calls Start to set the date and Tab into the picker. It then drives the
 * picker through Press, which turns a compact key string into key clicks sent to whichever widget
 * has focus, or through clicks on a part's rectangle. The expected values rest on a freshly made
 * picker holding 2004/06/08 at 15:55:13. Later tests open the drop-down calendar and check what it
 * shows and what assistive technology reads from it.
 */
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "controls/CalendarDropDown.h"
#include "controls/DatePicker.h"
#include "controls/JapaneseDesktop.h"
#include "controls/MonthTable.h"
#include "platform/Calendar.h"
#include "platform/MessageText.h"
#include "tests/support/FailureText.h"
#include "tests/support/KeyInput.h"

// A picker with no parent that is never shown still carries a full date and time. text() is what
// the widget displays and DateText() is the stored date; they agree here because nothing has been
// typed.
TEST(DatePicker, ShowsItsStoredValueInTheShortDateFormat) {
  DatePicker picker(nullptr, WindowsFont(FontFace::Mincho, 15));
  EXPECT_EQ(picker.text().toStdString(), "2004/06/08");
  EXPECT_EQ(picker.DateText(), "2004/06/08");
  EXPECT_EQ(picker.time(), QTime(15, 55, 13));
}

TEST(DatePicker, SettingADateKeepsTheTimeOfDay) {
  DatePicker picker(nullptr, WindowsFont(FontFace::Mincho, 15));
  // The dates include year 100 and 9999/12/31, the ends of the year range that the accessibility
  // test below reports as the year's minimum and maximum.
  for (const CivilDate date : {CivilDate{2005, 6, 12}, CivilDate{100, 1, 1}, CivilDate{1752, 9, 2},
                               CivilDate{9999, 12, 31}}) {
    // The result of DayNumberFromCivil is dereferenced without a check, so every date in the list
    // must convert. The picker is set by day number, not by QDate.
    picker.SetDayNumber(*DayNumberFromCivil(date));
    EXPECT_EQ(picker.date(), QDate(date.year, date.month, date.day));
    EXPECT_EQ(picker.DayNumber(), *DayNumberFromCivil(date));
    // The time stays at the default 15:55:13 through every change of date.
    EXPECT_EQ(picker.time(), QTime(15, 55, 13));
  }
}

TEST(DatePicker, TheEmptyDateAndDatesBeforeTheYear100FailAndKeepTheValue) {
  DatePicker picker(nullptr, WindowsFont(FontFace::Mincho, 15));
  // FailureText runs the lambda and returns the failure message it raised. The named day number
  // gives a Cp932 message that mentions ShowCheckbox mode, while a date before year 100 gives an
  // English message quoting the date in the picker's four-digit form.
  EXPECT_EQ(FailureText([&] { picker.SetDayNumber(kDayNumberOf18991230); }),
            Cp932("この日付を設定するには ShowCheckbox モードになっている必要があります。"));
  EXPECT_EQ(FailureText([&] {
              picker.SetDayNumber(*DayNumberFromCivil({99, 12, 31}));
            }),
            "'0099/12/31' is not a valid date");
  // Neither failed call changed anything: date and time are still the defaults.
  EXPECT_EQ(picker.dateTime(), QDateTime(QDate(2004, 6, 8), QTime(15, 55, 13)));
}

namespace {

// A window with an edit before and after the picker, the picker reached by Tab as a user
// reaches it.
class PickerInWindow : public testing::Test {
 protected:
  // The children are created in the order before, picker, after, which is the order Tab and
  // Backtab move through them. They are owned by window, so the raw pointers are never deleted.
  PickerInWindow() {
    before = new QLineEdit(&window);
    picker = new DatePicker(&window, WindowsFont(FontFace::Mincho, 15));
    after = new QLineEdit(&window);
    before->setGeometry(0, 0, 100, 25);
    // The three widgets are stacked without overlapping, so a click at a point inside the picker
    // reaches only the picker.
    picker->setGeometry(0, 30, 145, 23);
    after->setGeometry(0, 60, 100, 25);
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    // Focus and key clicks need the window active. A failure here is reported, but the test goes
    // on.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  // Sets the date first and then enters by Tab from before, so each run starts with the selection
  // the picker gives on Tab entry, which the cases show is the year. The ASSERT ends only this
  // helper, not the calling test.
  void Start(CivilDate date) {
    picker->SetDayNumber(*DayNumberFromCivil(date));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), picker);
  }

  // Keys as written: a digit or "/" is typed as it stands, ">" and "<" are Right and Left, "^"
  // and "v" Up and Down, "|" is Tab; blanks are only for reading.
  void Press(const QString& keys) {
    // Each character goes to the widget focused at that moment. After a '|', the rest of the keys
    // reach after, and while the calendar is open they reach the calendar.
    for (const QChar key : keys) {
      QWidget* focused = QApplication::focusWidget();
      switch (key.unicode()) {
        // Spaces only group the keys in the case strings and send nothing.
        case ' ':
          break;
        case '>':
          QTest::keyClick(focused, Qt::Key_Right);
          break;
        case '<':
          QTest::keyClick(focused, Qt::Key_Left);
          break;
        case '^':
          QTest::keyClick(focused, Qt::Key_Up);
          break;
        case 'v':
          QTest::keyClick(focused, Qt::Key_Down);
          break;
        case '|':
          QTest::keyClick(focused, Qt::Key_Tab);
          break;
        default:
          // Every other character, including '/' and full-width digits, goes through TypeText as a
          // one-character string rather than as a key code.
          TypeText(*focused, QString(key));
      }
    }
  }

  // Clicks the centre of the rectangle the picker itself reports for the part, so the test follows
  // the picker's layout instead of fixed coordinates.
  void ClickOn(DatePart part) {
    QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, picker->PartRect(part).center());
  }

  QWidget window;
  QLineEdit* before;
  DatePicker* picker;
  QLineEdit* after;
};

// Readable part names for failure messages. The empty string after the switch gives a return on
// every path for values outside the enum.
const char* NameOf(DatePart part) {
  switch (part) {
    case DatePart::Year:
      return "year";
    case DatePart::Month:
      return "month";
    case DatePart::Day:
      return "day";
  }
  return "";
}

}  // namespace

TEST_F(PickerInWindow, KeySequencesGiveTheirDates) {
  struct Case {
    CivilDate start;
    const char* keys;
    const char* date;
    DatePart selected;
  };
  const CivilDate june8{2004, 6, 8};
  // Worked examples. '> 11 12' sets November, then 12 starts a new number and gives December. '> 2
  // 5' gives May because no month is two digits starting with 2, while '> 19' reads 19 and is held
  // to 12. In '1999 2001' the fourth digit closes a year, so 2001 starts afresh. '0000' is held to
  // 0100, the lowest year. '30 >' becomes 1930 but '29 /' becomes 2029. '05 |' still commits 2005
  // although Tab moves focus to after.
  const Case cases[] = {
      // Typed the usual way: each part in turn, Right or "/" between them.
      {june8, "2005 > 07 > 09", "2005/07/09", DatePart::Day},
      {june8, "2005 / 07 / 09", "2005/07/09", DatePart::Day},
      {june8, "2005 > 7 > 9", "2005/07/09", DatePart::Day},
      // The selection stays on the part typed into, and the next digits start a new number.
      {june8, "2005", "2005/06/08", DatePart::Year},
      {june8, "> 07", "2004/07/08", DatePart::Month},
      {june8, "> 1", "2004/01/08", DatePart::Month},
      {june8, "> 11", "2004/11/08", DatePart::Month},
      {june8, "> 11 12", "2004/12/08", DatePart::Month},
      {june8, "> 2 5", "2004/05/08", DatePart::Month},
      {june8, ">> 4 5", "2004/06/05", DatePart::Day},
      {june8, "1999 2001", "2001/06/08", DatePart::Year},
      // Left and Right stop at the ends.
      {june8, "<< 1999", "1999/06/08", DatePart::Year},
      {june8, ">>>> 1", "2004/06/01", DatePart::Day},
      {june8, ">>< 3", "2004/03/08", DatePart::Month},
      // Up and Down step the selected part; the day and the month run round.
      {june8, "^", "2005/06/08", DatePart::Year},
      {june8, "> ^^", "2004/08/08", DatePart::Month},
      {june8, ">> vvv", "2004/06/05", DatePart::Day},
      {{2004, 1, 8}, "> v", "2004/12/08", DatePart::Month},
      {{2004, 6, 1}, ">> v", "2004/06/30", DatePart::Day},
      {{2004, 6, 30}, ">> ^", "2004/06/01", DatePart::Day},
      {{9999, 12, 31}, "^", "9999/12/31", DatePart::Year},
      {{100, 1, 1}, "v", "0100/01/01", DatePart::Year},
      // A day the month does not have becomes the month's last day.
      {june8, ">> 31", "2004/06/30", DatePart::Day},
      {{2004, 1, 31}, "> 02", "2004/02/29", DatePart::Month},
      {{2004, 2, 29}, "2005", "2005/02/28", DatePart::Year},
      {{2004, 3, 31}, "> v", "2004/02/29", DatePart::Month},
      // Numbers outside a part's range become the nearest value in it.
      {june8, "> 00", "2004/01/08", DatePart::Month},
      {june8, "> 19", "2004/12/08", DatePart::Month},
      {june8, ">> 00", "2004/06/01", DatePart::Day},
      {june8, "0000", "0100/06/08", DatePart::Year},
      // A lone 0 is the start of a number, not a value.
      {june8, "> 0 >", "2004/06/08", DatePart::Day},
      // A year left with one or two digits is one of 1930 to 2029, with three as written.
      {june8, "05 >", "2005/06/08", DatePart::Month},
      {june8, "5 >", "2005/06/08", DatePart::Month},
      {june8, "30 >", "1930/06/08", DatePart::Month},
      {june8, "29 /", "2029/06/08", DatePart::Month},
      {june8, "987 >", "0987/06/08", DatePart::Month},
      {june8, "05 |", "2005/06/08", DatePart::Year},
      // Full-width digits count as digits.
      {june8, "２００５", "2005/06/08", DatePart::Year},
  };
  // Start re-enters the picker by Tab before every case, so each case begins with the year
  // selected and no digits left pending from the case before.
  for (const Case& c : cases) {
    Start(c.start);
    Press(QString::fromUtf8(c.keys));
    // DateText is the stored date and text() the displayed one. Both must equal the expected date,
    // so no case may end with a partly typed year still showing.
    EXPECT_EQ(picker->DateText(), c.date) << c.keys;
    EXPECT_EQ(picker->text().toStdString(), c.date) << c.keys;
    EXPECT_EQ(picker->SelectedPart(), c.selected)
        << c.keys << ": " << NameOf(picker->SelectedPart());
    // No key sequence changes the time of day.
    EXPECT_EQ(picker->time(), QTime(15, 55, 13)) << c.keys;
  }
}

TEST_F(PickerInWindow, AClickSelectsThePartUnderTheMouse) {
  Start({2005, 7, 9});
  // The order month, day, year, day moves the selection both forward and backward across the
  // parts.
  for (const DatePart part : {DatePart::Month, DatePart::Day, DatePart::Year, DatePart::Day}) {
    ClickOn(part);
    EXPECT_EQ(picker->SelectedPart(), part) << NameOf(part);
  }
  // A click on the month of an unfocused picker, then "11": November, year and day kept.
  after->setFocus();
  ClickOn(DatePart::Month);
  EXPECT_EQ(QApplication::focusWidget(), picker);
  Press(QStringLiteral("11"));
  EXPECT_EQ(picker->DateText(), "2005/11/09");
  EXPECT_EQ(picker->SelectedPart(), DatePart::Month);
}

// After '20' the display shows the digits so far as the year 0020, yet DateText keeps 2004 until
// the fourth digit. A year left at one or two digits is turned into 1930 to 2029 only when the
// selection moves, as the key-sequence cases show.
TEST_F(PickerInWindow, YearDigitsShowAsTypedUntilTheFourthCompletesTheYear) {
  Start({2004, 6, 8});
  Press(QStringLiteral("20"));
  EXPECT_EQ(picker->text().toStdString(), "0020/06/08");
  EXPECT_EQ(picker->DateText(), "2004/06/08");
  Press(QStringLiteral("05"));
  EXPECT_EQ(picker->text().toStdString(), "2005/06/08");
  EXPECT_EQ(picker->DateText(), "2005/06/08");
}

// '>>' selects the day, yet one Tab leaves the picker instead of stepping to another part. Coming
// back with Backtab selects the year again, not the day that was selected before.
TEST_F(PickerInWindow, TabLeavesAtOnceAndComesBackToTheYear) {
  Start({2004, 6, 8});
  Press(QStringLiteral(">>"));
  QTest::keyClick(picker, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), after);
  QTest::keyClick(after, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), picker);
  EXPECT_EQ(picker->SelectedPart(), DatePart::Year);
  QTest::keyClick(picker, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), before);
}

TEST_F(PickerInWindow, TheCalendarDropsDownBelowAndChoosesADay) {
  Start({2004, 6, 8});
  // Selecting the month first lets the test check that the selection is the same after the
  // calendar closes.
  Press(QStringLiteral(">"));
  QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, picker->DropDownButtonRect().center());
  CalendarDropDown& calendar = picker->Calendar();
  ASSERT_TRUE(calendar.isVisible());
  // Below the picker, at its left edge (the offscreen platform's fake frame may add 2 pixels).
  const QPoint below = picker->mapToGlobal(QPoint(0, picker->height()));
  EXPECT_LE(std::abs(calendar.geometry().left() - below.x()), 2);
  EXPECT_GE(calendar.geometry().top(), below.y());
  EXPECT_LE(calendar.geometry().top(), below.y() + 2);
  // The calendar opens with the picker's date selected.
  EXPECT_EQ(calendar.Calendar()->selectedDate(), QDate(2004, 6, 8));
  // Once the calendar is open it holds focus. Right moves the choice on one day and Return takes
  // it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_FALSE(calendar.isVisible());
  EXPECT_EQ(picker->DateText(), "2004/06/09");
  EXPECT_EQ(picker->time(), QTime(15, 55, 13));
  EXPECT_EQ(QApplication::focusWidget(), picker);
  EXPECT_EQ(picker->SelectedPart(), DatePart::Month);  // as before the calendar
}

// The mouse pressed on a day and let go elsewhere takes nothing, but leaves that day chosen for
// Enter.
TEST_F(PickerInWindow, EnterTakesTheDayTheMouseWasPressedOn) {
  Start({2004, 6, 8});
  // F4 opens the calendar from the keyboard.
  QTest::keyClick(picker, Qt::Key_F4);
  MonthTable* days = picker->Calendar().Calendar();
  // Sunday is column 0 (see the weekday test below). With June 2004 starting on a Tuesday, the 1st
  // sits at row 0 column 2 and the 10th at row 1 column 4. The ASSERT checks that the cell really
  // shows 10 before the test relies on it.
  const QModelIndex tenth = days->model()->index(1, 4);  // June 2004 starts on a Tuesday
  ASSERT_EQ(tenth.data().toString(), QStringLiteral("10"));
  // Only a press, with no release, so nothing is taken yet and the calendar stays open. Return
  // then takes the pressed day.
  QTest::mousePress(days->viewport(), Qt::LeftButton, Qt::NoModifier,
                    days->visualRect(tenth).center());
  EXPECT_TRUE(picker->Calendar().isVisible());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_FALSE(picker->Calendar().isVisible());
  EXPECT_EQ(picker->DateText(), "2004/06/10");
}

TEST_F(PickerInWindow, EscapeClosesTheCalendarAndKeepsTheDate) {
  Start({2004, 6, 8});
  // Alt+Down is a second way to open the calendar, besides F4.
  QTest::keyClick(picker, Qt::Key_Down, Qt::AltModifier);
  CalendarDropDown& calendar = picker->Calendar();
  ASSERT_TRUE(calendar.isVisible());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  // Escape discards the Right move, so the date stays 2004/06/08.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(calendar.isVisible());
  EXPECT_EQ(picker->DateText(), "2004/06/08");
  // Reopening checks that Escape left the picker able to drop the calendar again. The last Escape
  // closes it, so no popup outlives the test.
  QTest::keyClick(picker, Qt::Key_F4);
  EXPECT_TRUE(calendar.isVisible());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

// Even without a window or focus, the picker's accessible interface has the spin box role, and its
// value text follows SetDayNumber at once.
TEST(DatePicker, AssistiveTechnologySeesASpinBoxHoldingTheDateShown) {
  DatePicker picker(nullptr, WindowsFont(FontFace::Mincho, 15));
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&picker);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::SpinBox);
  EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("2004/06/08"));
  picker.SetDayNumber(*DayNumberFromCivil({2005, 7, 9}));
  EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("2005/07/09"));
}

TEST_F(PickerInWindow, AssistiveTechnologyReadsTheDateAndThePartBeingEdited) {
  Start({2005, 6, 12});
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(picker);
  ASSERT_NE(accessible, nullptr);
  QAccessibleTextInterface* text = accessible->textInterface();
  QAccessibleValueInterface* value = accessible->valueInterface();
  ASSERT_NE(text, nullptr);
  ASSERT_NE(value, nullptr);
  struct Case {
    const char* keys;
    const char* date;
    int selectionStart, selectionEnd;
    int part, minimum, maximum;
  };
  // The keys of each case continue from where the previous case left the picker. Selection offsets
  // follow the yyyy/MM/dd text: year 0 to 4, month 5 to 7, day 8 to 10. The value interface
  // reports only the selected part and that part's range, so the day's maximum is 31 in July and
  // 30 in June. In '>v3', Down first takes the day from 3 to 2, and the typed 3 brings it back.
  const Case cases[] = {
      {"", "2005/06/12", 0, 4, 2005, 100, 9999}, {">", "2005/06/12", 5, 7, 6, 1, 12},
      {"^", "2005/07/12", 5, 7, 7, 1, 12},       {">", "2005/07/12", 8, 10, 12, 1, 31},
      {"3", "2005/07/03", 8, 10, 3, 1, 31},      {"<v", "2005/06/03", 5, 7, 6, 1, 12},
      {">v3", "2005/06/03", 8, 10, 3, 1, 30},
  };
  for (const Case& c : cases) {
    Press(QString::fromLatin1(c.keys));
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(text->text(0, text->characterCount()), QString::fromLatin1(c.date));
    EXPECT_EQ(accessible->text(QAccessible::Value), QString::fromLatin1(c.date));
    int start = -1;
    int end = -1;
    // There is one selection. The cursor sits at its start, and the word at that offset is exactly
    // the selected part.
    text->selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(c.selectionStart, c.selectionEnd));
    EXPECT_EQ(text->cursorPosition(), c.selectionStart);
    EXPECT_EQ(text->textAtOffset(c.selectionStart, QAccessible::WordBoundary, &start, &end),
              QString::fromLatin1(c.date).mid(c.selectionStart, c.selectionEnd - c.selectionStart));
    EXPECT_EQ(value->currentValue().toInt(), c.part);
    EXPECT_EQ(value->minimumValue().toInt(), c.minimum);
    EXPECT_EQ(value->maximumValue().toInt(), c.maximum);
  }
}

// The calendar is a separate popup, yet while it is shown it is listed after the picker's own
// accessible children, and closing it removes it again.
TEST_F(PickerInWindow, TheCalendarIsThePickersChildWhileItIsDroppedDown) {
  Start({2005, 6, 12});
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(picker);
  const int closed = accessible->childCount();
  QTest::keyClick(picker, Qt::Key_F4);
  CalendarDropDown& calendar = picker->Calendar();
  ASSERT_TRUE(calendar.isVisible());
  ASSERT_EQ(accessible->childCount(), closed + 1);
  QAccessibleInterface* child = accessible->child(closed);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->object(), &calendar);
  EXPECT_EQ(accessible->indexOfChild(child), closed);
  EXPECT_EQ(child->parent()->object(), picker);
  // Below it: the month's title and its days, the chosen one selected.
  bool title = false;
  bool chosenDay = false;
  // A depth-first walk of the whole accessible tree under the calendar, because the title and the
  // day cells sit at depths the test does not fix.
  std::vector<QAccessibleInterface*> pending = {child};
  while (!pending.empty()) {
    QAccessibleInterface* node = pending.back();
    pending.pop_back();
    if (node->text(QAccessible::Name) == QStringLiteral("2005年6月")) title = true;
    if (node->role() == QAccessible::Cell &&
        node->text(QAccessible::Name) == QStringLiteral("12") && node->state().selected)
      chosenDay = true;
    for (int i = 0; i < node->childCount(); ++i)
      if (QAccessibleInterface* below = node->child(i)) pending.push_back(below);
  }
  EXPECT_TRUE(title);
  EXPECT_TRUE(chosenDay);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(accessible->childCount(), closed);
}

// Each case acts on the calendar the case before left. The titles chain: June, then July after
// PageDown, August after the next-month button, July again after the previous-month button, and
// May after PageUp twice.
TEST_F(PickerInWindow, TheCalendarTitleNamesTheYearBeforeTheMonth) {
  Start({2005, 6, 12});
  QTest::keyClick(picker, Qt::Key_F4);
  CalendarDropDown& calendar = picker->Calendar();
  ASSERT_TRUE(calendar.isVisible());
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* title;
  };
  const Case cases[] = {
      {"opened", [] {}, "2005年6月"},
      {"PageDown", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown); },
       "2005年7月"},
      {"the next month's button", [&] { calendar.NextMonth()->click(); }, "2005年8月"},
      {"the previous month's button", [&] { calendar.PreviousMonth()->click(); }, "2005年7月"},
      {"PageUp twice",
       [] {
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
       },
       "2005年5月"},
  };
  for (const Case& c : cases) {
    c.act();
    EXPECT_EQ(calendar.Title()->text(), QString::fromUtf8(c.title)) << c.what;
  }
  // Clicking the month buttons must leave focus on the day table, because the PageUp keys go to
  // the focused widget.
  EXPECT_EQ(QApplication::focusWidget(), calendar.Calendar());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

// A screen reader hears the weekday over each column, and the month of the chosen day: each day
// is named by its number and described by its month, wherever the keys take the choice.
TEST_F(PickerInWindow, TheCalendarsColumnsAreTheWeekdaysAndEachDayIsDescribedByItsMonth) {
  Start({2005, 6, 12});
  QTest::keyClick(picker, Qt::Key_F4);
  CalendarDropDown& calendar = picker->Calendar();
  ASSERT_TRUE(calendar.isVisible());
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(calendar.Calendar());
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->tableInterface(), nullptr);
  // The columns run Sunday to Saturday.
  const char* const weekdays[] = {"日", "月", "火", "水", "木", "金", "土"};
  for (int column = 0; column < 7; ++column) {
    QAccessibleInterface* cell = table->tableInterface()->cellAt(0, column);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->tableCellInterface(), nullptr);
    // Made anew for each asker, and left to it.
    const QList<QAccessibleInterface*> headers = cell->tableCellInterface()->columnHeaderCells();
    ASSERT_EQ(headers.size(), 1) << column;
    EXPECT_EQ(headers.front()->text(QAccessible::Name), QString::fromUtf8(weekdays[column]));
    // Registering each header hands it to Qt's accessibility cache and returns its id. Deleting by
    // that id then frees it, so the headers this call created are not leaked.
    for (QAccessibleInterface* header : headers)
      QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(header));
  }
  struct Case {
    const char* what;
    std::vector<Qt::Key> keys;
    const char* chosen;  // name and description of the chosen day
    const char* month;
  };
  // The cases chain as in the title test. After PageDown to July the choice stays on the 12th, and
  // Right gives the 13th. Two Ups go back fourteen days to June 29, and the title follows into
  // June. PageUp twice keeps the 29th in April, and End moves to April's last day, the 30th.
  const Case cases[] = {
      {"opened", {}, "12", "2005年6月"},
      {"PageDown", {Qt::Key_PageDown}, "12", "2005年7月"},
      {"a day on within the month", {Qt::Key_Right}, "13", "2005年7月"},
      {"a week back into the month before", {Qt::Key_Up, Qt::Key_Up}, "29", "2005年6月"},
      {"PageUp twice", {Qt::Key_PageUp, Qt::Key_PageUp}, "29", "2005年4月"},
      {"End", {Qt::Key_End}, "30", "2005年4月"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Qt::Key key : c.keys)
      QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_EQ(calendar.Title()->text(), QString::fromUtf8(c.month));
    // The chosen day is taken from the table's current index, and its accessible cell is looked up
    // at the same row and column.
    const QModelIndex current = calendar.Calendar()->currentIndex();
    QAccessibleInterface* day = table->tableInterface()->cellAt(current.row(), current.column());
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->text(QAccessible::Name), QString::fromUtf8(c.chosen));
    EXPECT_EQ(day->text(QAccessible::Description), QString::fromUtf8(c.month));
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

TEST_F(PickerInWindow, TheCalendarFramesTodayWhicheverDayIsChosen) {
  const QDate today = QDate::currentDate();
  // Takes the 2nd when today is the 1st and the day before otherwise, so the chosen day is always
  // in today's month but is never today. This keeps the frame for today apart from the selection.
  const QDate other = today.day() == 1 ? today.addDays(1) : today.addDays(-1);
  Start({other.year(), other.month(), other.day()});
  QTest::keyClick(picker, Qt::Key_F4);
  CalendarDropDown& calendar = picker->Calendar();
  ASSERT_TRUE(calendar.isVisible());
  ASSERT_EQ(calendar.Calendar()->selectedDate(), other);
  // Today's cell: the one showing today's day number between the month's first and its last.
  QTableView* days = calendar.Calendar();
  QRect cell;
  bool inMonth = false;
  // Days of the neighbouring months also fill the grid, so a day number alone is ambiguous.
  // inMonth turns on at the first 1 and off at the next, which limits the match to the shown
  // month. With today the 5th, a 5 from the month after is skipped.
  for (int row = 0; row < days->model()->rowCount(); ++row) {
    for (int column = 0; column < days->model()->columnCount(); ++column) {
      const int day = days->model()->index(row, column).data().toInt();
      if (day == 1) inMonth = !inMonth;
      if (inMonth && day == today.day()) cell = days->visualRect(days->model()->index(row, column));
    }
  }
  ASSERT_TRUE(cell.isValid());
  // The viewport is grabbed as an image. Each side's midpoint is searched in a 3 by 3 square for
  // exact Qt::red, which lets the frame sit one pixel inside or outside the cell's rectangle.
  const QImage shown = days->viewport()->grab().toImage();
  // Each edge of the cell has the frame's red within a pixel of it.
  const auto redNear = [&](QPoint at) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (shown.valid(at + QPoint(dx, dy)) && shown.pixelColor(at + QPoint(dx, dy)) == Qt::red)
          return true;
    return false;
  };
  const QPoint centre = cell.center();
  for (const QPoint edge : {QPoint(centre.x(), cell.top()), QPoint(centre.x(), cell.bottom()),
                            QPoint(cell.left(), centre.y()), QPoint(cell.right(), centre.y())}) {
    EXPECT_TRUE(redNear(edge)) << edge.x() << "," << edge.y();
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}
