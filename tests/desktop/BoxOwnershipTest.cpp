#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "app/ApplicationTitle.h"
#include "app/FailureReport.h"
#include "app/MessageDialog.h"
#include "app/Startup.h"
#include "app/StopBox.h"
#include "catchlog/Utarnwick.h"
#include "controls/OpenDialog.h"
#include "controls/QtText.h"
#include "pictures/UpicNameEdit.h"
#include "pictures/UzoomUpPic.h"
#include "platform/Failure.h"
#include "platform/MessageText.h"
#include "tests/desktop/DesktopTest.h"
#include "tests/desktop/XWindowFacts.h"
#include "tests/support/ModalAnswer.h"

// The task bar, the window switcher and the window manager's stacking read what each window
// of the application says about itself: its icon, its class and icon name, and whose window a
// box is.
namespace {

class BoxOwnershipTest : public WindowsOnTheDesktop {
 protected:
  // Shows the window and waits until the window manager has framed and activated it.
  static void ShowActive(QWidget& window) {
    window.show();
    ASSERT_TRUE(WaitUntilFramed(window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
};

std::string TitleUtf8() {
  return ToQt(ApplicationTitle()).toStdString();
}

// The window as the window manager sees it once it has framed it, after any move the
// application makes on being framed.
XWindowFacts FramedFacts(QWidget& window) {
  EXPECT_TRUE(WaitUntilFramed(window));
  QTest::qWait(200);
  return FactsOf(window);
}

struct Box {
  const char* what;
  std::function<void()> open;
};

// Every kind of box the application opens, each closed again with Escape.
const std::vector<Box>& Boxes() {
  static const std::vector<Box> boxes = {
      {"confirmation", [] { Confirm(Cp932("データを削除してもよろしいですか？")); }},
      {"information", [] { ShowInformation(Cp932("ファイルが保存されていません。")); }},
      {"failure box", [] { ReportFailure(Failure(Cp932("JPEG エラー #53"))); }},
      {"last-resort box",
       [] {
         ShowStopBox(QStringLiteral("Application Error"),
                     QStringLiteral("Exception Failure in module Tarnwick at 0x1.\n"));
       }},
      {"open dialog",
       [] {
         OpenDialog(Cp932(TfrmTarnwick::kOpenDialogFilter), "/tmp/")
             .Execute(QApplication::activeWindow());
       }},
  };
  return boxes;
}

}  // namespace

TEST_F(BoxOwnershipTest, EveryWindowCarriesTheIconAndTheApplicationsClass) {
  QWidget* const windows[] = {created->catchLog.get(), created->picNameEdit.get(),
                              created->zoomUpPic.get()};
  for (QWidget* window : windows) {
    window->show();
    const XWindowFacts facts = FramedFacts(*window);
    SCOPED_TRACE(window->objectName().toStdString() + " " + window->windowTitle().toStdString());
    const auto& sizes = facts.iconSizes;
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), QSize(16, 16)), sizes.end());
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), QSize(32, 32)), sizes.end());
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), QSize(64, 64)), sizes.end());
    EXPECT_EQ(facts.className, TitleUtf8());
  }
  // The one task-bar entry's name, where the task bar reads the icon name.
  EXPECT_EQ(FactsOf(*created->catchLog).iconName, TitleUtf8());
}

TEST_F(BoxOwnershipTest, EachBoxBelongsToTheWindowThatOpenedItAndHasNoTaskBarEntry) {
  ShowActive(*created->catchLog);
  created->picNameEdit->show();
  ASSERT_TRUE(WaitUntilFramed(*created->picNameEdit));
  QWidget* const openers[] = {created->catchLog.get(), created->picNameEdit.get()};
  for (QWidget* opener : openers) {
    for (const Box& box : Boxes()) {
      SCOPED_TRACE(std::string(box.what) + " opened from " + opener->windowTitle().toStdString());
      ShowActive(*opener);
      XWindowFacts facts;
      bool buttonIcon = false;
      ModalAnswer answer([&](QWidget& dialog) {
        facts = FramedFacts(dialog);
        for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
          if (!button->text().isEmpty() && !button->icon().isNull()) buttonIcon = true;
        }
        ModalAnswer::Key(Qt::Key_Escape)(dialog);
      });
      box.open();
      ASSERT_EQ(answer.Answered(), 1);
      EXPECT_EQ(facts.transientFor, XWindowOf(*opener));
      EXPECT_TRUE(facts.InState("_NET_WM_STATE_SKIP_TASKBAR"));
      EXPECT_FALSE(facts.iconSizes.empty());
      if (std::string(box.what) != "open dialog") {
        EXPECT_FALSE(buttonIcon);
      }
    }
  }
}

TEST_F(BoxOwnershipTest, TheOpenDialogsFrameIsCentredWithItsTopAtOneThirdOfTheFreeHeight) {
  ShowActive(*created->catchLog);
  XWindowFacts facts;
  ModalAnswer answer([&](QWidget& dialog) {
    facts = FramedFacts(dialog);
    ModalAnswer::Key(Qt::Key_Escape)(dialog);
  });
  OpenDialog(Cp932(TfrmTarnwick::kOpenDialogFilter), "/tmp/").Execute(created->catchLog.get());
  ASSERT_EQ(answer.Answered(), 1);
  ASSERT_EQ(facts.frameExtents.size(), 4u);
  const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
  const QPoint expected(free.x() + (free.width() - facts.frameSize.width()) / 2,
                        free.y() + (free.height() - facts.frameSize.height()) / 3);
  EXPECT_LE(std::abs(facts.frameTopLeft.x() - expected.x()), 1) << facts.frameTopLeft.x();
  EXPECT_LE(std::abs(facts.frameTopLeft.y() - expected.y()), 1) << facts.frameTopLeft.y();
}

TEST_F(BoxOwnershipTest, TheLastResortBoxKeepsEachLineOfItsReportWhole) {
  ShowActive(*created->catchLog);
  // A data file path that makes the failure's line wider than the narrow width Qt's own box
  // wraps at, but narrower than half the screen, which the application's boxes allow.
  const QFont font = QApplication::font("QMessageBox");
  const QFontMetrics metrics(font);
  const int limit = QGuiApplication::primaryScreen()->geometry().width() / 2;
  QString path = QStringLiteral("/home/someone/.local/lib/tarnwick/XmlData");
  const auto failureLine = [&] {
    return QStringLiteral("ファイル ") + path + QStringLiteral("/2025年.xml を作成できません.");
  };
  while (metrics.horizontalAdvance(failureLine()) < limit - 60)
    path += QStringLiteral("/釣果");
  const QStringList lines = {
      QStringLiteral("Exception Failure in module Tarnwick at 0x55d0c0ffee00."), failureLine(),
      QStringLiteral("保存できなかった内容を /home/someone/.local/share/"
                     "tarnwick/rescue/2025年.xml に書き出しました。")};
  int room = 0;
  int height = 0;
  ModalAnswer answer([&](QWidget& dialog) {
    FramedFacts(dialog);
    if (const auto* label = dialog.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      room = label->contentsRect().width() - std::max(label->indent(), 0);
      height = label->height();
    }
    ModalAnswer::Key(Qt::Key_Return)(dialog);
  });
  ShowStopBox(QStringLiteral("Application Error"), lines.join(u'\n') + u'\n');
  ASSERT_EQ(answer.Answered(), 1);
  for (const QString& line : lines) {
    EXPECT_LE(metrics.horizontalAdvance(line), room) << line.toStdString();
  }
  // The three lines and the empty one after the last line break, no more.
  EXPECT_LT(height, 5 * metrics.lineSpacing());
}
