#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "app/Startup.h"
#include "catchlog/Utarnwick.h"
#include "pictures/UpicNameEdit.h"
#include "pictures/UzoomUpPic.h"
#include "tests/desktop/DesktopTest.h"
#include "tests/desktop/XWindowFacts.h"

namespace {

class WindowManagerTest : public WindowsOnTheDesktop {
 protected:
  struct Shown {
    const char* name;
    QWidget* window;
    bool ownTaskBarEntry;
  };
  // The three windows as a run shows them: the main window first, then the picture windows.
  std::vector<Shown> ShowAll() {
    const std::vector<Shown> all = {{"frmTarnwick", created->catchLog.get(), true},
                                    {"frmPicNameEdit", created->picNameEdit.get(), false},
                                    {"frmZoomUpPic", created->zoomUpPic.get(), false}};
    for (const auto& shown : all) {
      shown.window->show();
      EXPECT_TRUE(WaitUntilFramed(*shown.window)) << shown.name;
    }
    QTest::qWait(100);  // any move Qt makes after the window manager's first placement
    return all;
  }
};

}  // namespace

TEST_F(WindowManagerTest, EveryFrameHasItsTopLeftCornerAtTheScreenCorner) {
  for (const auto& shown : ShowAll()) {
    const XWindowFacts facts = FactsOf(*shown.window);
    ASSERT_EQ(facts.frameExtents.size(), 4u) << shown.name;
    EXPECT_EQ(facts.frameTopLeft, QPoint(0, 0)) << shown.name;
    // The title bar is above the client area, on the screen.
    EXPECT_GT(facts.frameExtents[2], 0) << shown.name;
    EXPECT_EQ(facts.clientTopLeft, QPoint(static_cast<int>(facts.frameExtents[0]),
                                          static_cast<int>(facts.frameExtents[2])))
        << shown.name;
  }
}

TEST_F(WindowManagerTest, OnlyTheMainWindowHasATaskBarEntryAndNoneIsKeptAboveAnother) {
  const auto all = ShowAll();
  // Closing a picture window only hides it; shown again it is still off the task bar.
  created->picNameEdit->close();
  created->zoomUpPic->close();
  QTest::qWait(100);
  created->picNameEdit->show();
  created->zoomUpPic->show();
  for (const auto& shown : all) {
    ASSERT_TRUE(WaitUntilFramed(*shown.window)) << shown.name;
  }
  for (const auto& shown : all) {
    const XWindowFacts facts = FactsOf(*shown.window);
    EXPECT_EQ(facts.InState("_NET_WM_STATE_SKIP_TASKBAR"), !shown.ownTaskBarEntry) << shown.name;
    EXPECT_FALSE(facts.InState("_NET_WM_STATE_ABOVE")) << shown.name;
    EXPECT_EQ(facts.transientFor, 0u) << shown.name;
    EXPECT_EQ(facts.frameTopLeft, QPoint(0, 0)) << shown.name;
  }
}
