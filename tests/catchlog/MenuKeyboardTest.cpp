#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include "catchlog/Utarnwick.h"
#include "controls/DatePicker.h"

namespace {

// The catch log window shown and active, the date picker holding the focus, keys given to
// the window as the desktop gives them.
class MenuKeyboardTest : public testing::Test {
 protected:
  MenuKeyboardTest() {
    window.FormCreate();
    window.btnNewClick();  // the inputs on, the focus in the date picker
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    window.datePicker->setFocus();
  }

  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window.windowHandle(), key, modifiers);
  }

  // Alt pressed and released on its own, as the desktop reports it: with the modifier state
  // before each event (Qt turns it into the state after).
  void LoneAlt() {
    QTest::keyPress(window.windowHandle(), Qt::Key_Alt, Qt::NoModifier);
    QTest::keyRelease(window.windowHandle(), Qt::Key_Alt, Qt::NoModifier);
  }

  QAction* Highlighted() { return window.menuBar()->activeAction(); }

  TfrmTarnwick window;
};

}  // namespace

TEST_F(MenuKeyboardTest, F10AndALoneAltHighlightTheFirstMenuWithoutOpeningIt) {
  for (const bool byF10 : {true, false}) {
    ASSERT_EQ(QApplication::focusWidget(), window.datePicker);
    byF10 ? Key(Qt::Key_F10) : LoneAlt();
    EXPECT_EQ(Highlighted(), window.FileMain->menuAction()) << byF10;
    EXPECT_EQ(QApplication::focusWidget(), window.menuBar()) << byF10;
    EXPECT_FALSE(window.FileMain->isVisible()) << byF10;
    // Escape leaves the bar for the control that had the focus.
    Key(Qt::Key_Escape);
    EXPECT_EQ(Highlighted(), nullptr) << byF10;
    EXPECT_EQ(QApplication::focusWidget(), window.datePicker) << byF10;
  }
}

TEST_F(MenuKeyboardTest, DownOpensTheHighlightedMenuAndTheArrowsWalkTheBar) {
  Key(Qt::Key_F10);
  Key(Qt::Key_Right);
  EXPECT_EQ(Highlighted(), window.PicMain->menuAction());
  Key(Qt::Key_Left);
  EXPECT_EQ(Highlighted(), window.FileMain->menuAction());
  Key(Qt::Key_Down);
  ASSERT_TRUE(window.FileMain->isVisible());
  EXPECT_EQ(window.FileMain->activeAction(), window.FileOpen);
  // Escape closes the menu and leaves its title highlighted; a second Escape leaves the bar.
  Key(Qt::Key_Escape);
  EXPECT_FALSE(window.FileMain->isVisible());
  EXPECT_EQ(Highlighted(), window.FileMain->menuAction());
  Key(Qt::Key_Escape);
  EXPECT_EQ(Highlighted(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), window.datePicker);
}

TEST_F(MenuKeyboardTest, F10AgainOrAltWithAnotherKeyLeavesTheBarAlone) {
  Key(Qt::Key_F10);
  Key(Qt::Key_F10);
  EXPECT_EQ(Highlighted(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), window.datePicker);
  // Alt held for another key is that key's modifier, not a way into the menu.
  QTest::keyPress(window.windowHandle(), Qt::Key_Alt, Qt::NoModifier);
  QTest::keyClick(window.windowHandle(), Qt::Key_X, Qt::AltModifier);
  QTest::keyRelease(window.windowHandle(), Qt::Key_Alt, Qt::NoModifier);
  EXPECT_EQ(Highlighted(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), window.datePicker);
}

TEST_F(MenuKeyboardTest, NoMenuTextCarriesAnAcceleratorLetter) {
  for (QMenu* menu : {window.FileMain, window.PicMain}) {
    EXPECT_FALSE(menu->title().contains(QLatin1Char('&')));
    for (QAction* item : menu->actions()) {
      EXPECT_FALSE(item->text().contains(QLatin1Char('&')));
    }
  }
}

// How much of a rectangle of the widget, in per cent, shows the highlight colour.
int HighlightedShare(QWidget& widget, QRect rect) {
  const QColor highlight = widget.palette().color(QPalette::Active, QPalette::Highlight);
  const QImage shown = widget.grab().toImage();
  int count = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (shown.pixelColor(x, y) == highlight) ++count;
  return count * 100 / (rect.width() * rect.height());
}

TEST_F(MenuKeyboardTest, TheHighlightedTitleShowsBeforeAnyMenuOpens) {
  QMenuBar& bar = *window.menuBar();
  const auto highlighted = [&](QMenu* menu) {
    return HighlightedShare(bar, bar.actionGeometry(menu->menuAction()));
  };
  EXPECT_EQ(highlighted(window.FileMain), 0);
  for (const bool byF10 : {true, false}) {
    byF10 ? Key(Qt::Key_F10) : LoneAlt();
    EXPECT_GT(highlighted(window.FileMain), 30) << byF10;
    EXPECT_EQ(highlighted(window.PicMain), 0) << byF10;
    Key(Qt::Key_Right);
    EXPECT_EQ(highlighted(window.FileMain), 0) << byF10;
    EXPECT_GT(highlighted(window.PicMain), 30) << byF10;
    Key(Qt::Key_Escape);
    EXPECT_EQ(highlighted(window.PicMain), 0) << byF10;
  }
}

TEST_F(MenuKeyboardTest, TheHighlightRestsOnAGreyedItemWithoutRunningIt) {
  bool ran = false;
  QObject::connect(window.FileOpen, &QAction::triggered, [&] { ran = true; });
  window.FileOpen->setEnabled(false);
  Key(Qt::Key_F10);
  Key(Qt::Key_Down);
  ASSERT_TRUE(window.FileMain->isVisible());
  EXPECT_EQ(window.FileMain->activeAction(), window.FileOpen);
  EXPECT_GT(HighlightedShare(*window.FileMain, window.FileMain->actionGeometry(window.FileOpen)),
            30);
  EXPECT_EQ(HighlightedShare(*window.FileMain, window.FileMain->actionGeometry(window.FileClose)),
            0);
  Key(Qt::Key_Return);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(window.FileMain->isVisible());
  Key(Qt::Key_Down);
  EXPECT_EQ(window.FileMain->activeAction(), window.FileClose);
  Key(Qt::Key_Up);
  EXPECT_EQ(window.FileMain->activeAction(), window.FileOpen);
  Key(Qt::Key_Escape);
  Key(Qt::Key_Escape);
}
