#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>

#include <gtest/gtest.h>

#include "controls/CalendarDropDown.h"
#include "controls/DatePicker.h"
#include "controls/JapaneseDesktop.h"
#include "platform/Calendar.h"
#include "platform/MessageText.h"
#include "tests/support/FailureText.h"
#include "tests/support/KeyInput.h"

TEST(DatePicker, ShowsItsStoredValueInTheShortDateFormat) {
  DatePicker picker(nullptr, WindowsFont(FontFace::Mincho, 15));
  EXPECT_EQ(picker.text().toStdString(), "2004/06/08");
  EXPECT_EQ(picker.DateText(), "2004/06/08");
  EXPECT_EQ(picker.time(), QTime(15, 55, 13));
}

TEST(DatePicker, SettingADateKeepsTheTimeOfDay) {
  DatePicker picker(nullptr, WindowsFont(FontFace::Mincho, 15));
  for (const CivilDate date : {CivilDate{2005, 6, 12}, CivilDate{100, 1, 1}, CivilDate{1752, 9, 2},
                               CivilDate{9999, 12, 31}}) {
    picker.SetDayNumber(*DayNumberFromCivil(date));
    EXPECT_EQ(picker.date(), QDate(date.year, date.month, date.day));
    EXPECT_EQ(picker.DayNumber(), *DayNumberFromCivil(date));
    EXPECT_EQ(picker.time(), QTime(15, 55, 13));
  }
}

TEST(DatePicker, TheEmptyDateAndDatesBeforeTheYear100FailAndKeepTheValue) {
  DatePicker picker(nullptr, WindowsFont(FontFace::Mincho, 15));
  EXPECT_EQ(FailureText([&] { picker.SetDayNumber(kDayNumberOf18991230); }),
            Cp932("この日付を設定するには ShowCheckbox モードになっている必要があります。"));
  EXPECT_EQ(FailureText([&] {
              picker.SetDayNumber(*DayNumberFromCivil({99, 12, 31}));
            }),
            "'0099/12/31' is not a valid date");
  EXPECT_EQ(picker.dateTime(), QDateTime(QDate(2004, 6, 8), QTime(15, 55, 13)));
}

namespace {

// A window with an edit before and after the picker, the picker reached by Tab as a user
// reaches it.
class PickerInWindow : public testing::Test {
 protected:
  PickerInWindow() {
    before = new QLineEdit(&window);
    picker = new DatePicker(&window, WindowsFont(FontFace::Mincho, 15));
    after = new QLineEdit(&window);
    before->setGeometry(0, 0, 100, 25);
    picker->setGeometry(0, 30, 145, 23);
    after->setGeometry(0, 60, 100, 25);
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  void Start(CivilDate date) {
    picker->SetDayNumber(*DayNumberFromCivil(date));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), picker);
  }

  // Keys as written: a digit or "/" is typed as it stands, ">" and "<" are Right and Left, "^"
  // and "v" Up and Down, "|" is Tab; blanks are only for reading.
  void Press(const QString& keys) {
    for (const QChar key : keys) {
      QWidget* focused = QApplication::focusWidget();
      switch (key.unicode()) {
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
          TypeText(*focused, QString(key));
      }
    }
  }

  void ClickOn(DatePart part) {
    QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, picker->PartRect(part).center());
  }

  QWidget window;
  QLineEdit* before;
  DatePicker* picker;
  QLineEdit* after;
};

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
  for (const Case& c : cases) {
    Start(c.start);
    Press(QString::fromUtf8(c.keys));
    EXPECT_EQ(picker->DateText(), c.date) << c.keys;
    EXPECT_EQ(picker->text().toStdString(), c.date) << c.keys;
    EXPECT_EQ(picker->SelectedPart(), c.selected)
        << c.keys << ": " << NameOf(picker->SelectedPart());
    EXPECT_EQ(picker->time(), QTime(15, 55, 13)) << c.keys;
  }
}

TEST_F(PickerInWindow, AClickSelectsThePartUnderTheMouse) {
  Start({2005, 7, 9});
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

TEST_F(PickerInWindow, YearDigitsShowAsTypedUntilTheFourthCompletesTheYear) {
  Start({2004, 6, 8});
  Press(QStringLiteral("20"));
  EXPECT_EQ(picker->text().toStdString(), "0020/06/08");
  EXPECT_EQ(picker->DateText(), "2004/06/08");
  Press(QStringLiteral("05"));
  EXPECT_EQ(picker->text().toStdString(), "2005/06/08");
  EXPECT_EQ(picker->DateText(), "2005/06/08");
}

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
  Press(QStringLiteral(">"));
  QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, picker->DropDownButtonRect().center());
  CalendarDropDown& calendar = picker->Calendar();
  ASSERT_TRUE(calendar.isVisible());
  // Below the picker, at its left edge (the offscreen platform's fake frame may add 2 pixels).
  const QPoint below = picker->mapToGlobal(QPoint(0, picker->height()));
  EXPECT_LE(std::abs(calendar.geometry().left() - below.x()), 2);
  EXPECT_GE(calendar.geometry().top(), below.y());
  EXPECT_LE(calendar.geometry().top(), below.y() + 2);
  EXPECT_EQ(calendar.Calendar()->selectedDate(), QDate(2004, 6, 8));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_FALSE(calendar.isVisible());
  EXPECT_EQ(picker->DateText(), "2004/06/09");
  EXPECT_EQ(picker->time(), QTime(15, 55, 13));
  EXPECT_EQ(QApplication::focusWidget(), picker);
  EXPECT_EQ(picker->SelectedPart(), DatePart::Month);  // as before the calendar
}

TEST_F(PickerInWindow, EscapeClosesTheCalendarAndKeepsTheDate) {
  Start({2004, 6, 8});
  QTest::keyClick(picker, Qt::Key_Down, Qt::AltModifier);
  CalendarDropDown& calendar = picker->Calendar();
  ASSERT_TRUE(calendar.isVisible());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(calendar.isVisible());
  EXPECT_EQ(picker->DateText(), "2004/06/08");
  QTest::keyClick(picker, Qt::Key_F4);
  EXPECT_TRUE(calendar.isVisible());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

TEST(DatePicker, AssistiveTechnologySeesASpinBoxHoldingTheDateShown) {
  DatePicker picker(nullptr, WindowsFont(FontFace::Mincho, 15));
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&picker);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::SpinBox);
  EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("2004/06/08"));
  picker.SetDayNumber(*DayNumberFromCivil({2005, 7, 9}));
  EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("2005/07/09"));
}
