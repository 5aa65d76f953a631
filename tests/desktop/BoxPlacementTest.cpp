#include <QApplication>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "app/FailureReport.h"
#include "app/MessageDialog.h"
#include "platform/Failure.h"
#include "platform/MessageText.h"
#include "tests/desktop/DesktopTest.h"
#include "tests/desktop/XWindowFacts.h"
#include "tests/support/ModalAnswer.h"

namespace {

// Where the frame's middle stands from the middle of the work area. The window manager frames
// the box first and the box then places itself again, so the answer is awaited until it settles
// at the centre, for up to three seconds on a busy machine.
QPoint FrameOffCentre(QWidget& box) {
  QPoint offCentre(1000, 1000);
  if (!WaitUntilFramed(box)) return offCentre;
  for (int waited = 0; waited < 3000; waited += 50) {
    const XWindowFacts facts = FactsOf(box);
    if (facts.frameExtents.size() == 4) {
      const QSize frame(
          box.width() + static_cast<int>(facts.frameExtents[0] + facts.frameExtents[1]),
          box.height() + static_cast<int>(facts.frameExtents[2] + facts.frameExtents[3]));
      offCentre = QRect(facts.frameTopLeft, frame).center() -
                  QGuiApplication::primaryScreen()->availableGeometry().center();
      if (std::abs(offCentre.x()) <= 1 && std::abs(offCentre.y()) <= 1) break;
    }
    QTest::qWait(50);
  }
  return offCentre;
}

}  // namespace

// The boxes are centred by their frame, title bar included, under a real window manager.
TEST(BoxPlacementTest, EveryBoxIsCentredByItsFrame) {
  if (!DesktopMissing().empty()) GTEST_SKIP() << DesktopMissing();
  // A framed window of the application, as the main window is when a box opens.
  QWidget main;
  main.setFixedSize(400, 300);
  main.move(0, 0);
  main.show();
  ASSERT_TRUE(WaitUntilFramed(main));
  main.activateWindow();

  struct Case {
    const char* what;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"confirmation", [] { Confirm(Cp932("データを削除してもよろしいですか？")); }},
      {"information", [] { ShowInformation(Cp932("ファイルが保存されていません。")); }},
      {"empty failure", [] { ReportFailure(Failure("")); }},
      {"long failure",
       [] {
         ReportFailure(Failure(
             Cp932("この日付を設定するには ShowCheckbox モードになっている必要があります。")));
       }},
  };
  for (const Case& c : cases) {
    QPoint offCentre(1000, 1000);
    ModalAnswer answer([&](QWidget& box) {
      offCentre = FrameOffCentre(box);
      ModalAnswer::Key(Qt::Key_Escape)(box);
    });
    c.open();
    ASSERT_EQ(answer.Answered(), 1) << c.what;
    EXPECT_LE(std::abs(offCentre.x()), 1) << c.what;
    EXPECT_LE(std::abs(offCentre.y()), 1) << c.what;
  }
}
