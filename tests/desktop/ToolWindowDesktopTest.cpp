#include <QApplication>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catchlog/ToolWindows.h"
#include "catchlog/Utarnwick.h"
#include "tests/desktop/DesktopTest.h"
#include "tests/desktop/XWindowFacts.h"
#include "tests/storage/CatchLogFixture.h"
#include "tests/support/TempFolder.h"
#include "tools/UcsvExport.h"
#include "tools/UcsvImport.h"
#include "tools/UfindCatch.h"
#include "tools/Useason.h"

// After Qt's headers: Xlib's macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// The tool windows under a real window manager: whose they are, where they open, and the keys
// as the X server delivers them, to the window manager's switcher as well.
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// Presses and releases keys (X key symbols) as a keyboard does: each pressed in turn, then
// released in reverse order, a moment apart.
void PressKeys(const std::vector<KeySym>& keys) {
  const DisplayHandle display(XOpenDisplay(nullptr));
  ASSERT_TRUE(display);
  const auto send = [&](KeySym key, bool press) {
    XTestFakeKeyEvent(display.get(), XKeysymToKeycode(display.get(), key), press, CurrentTime);
    XSync(display.get(), False);
    QTest::qWait(50);
  };
  for (KeySym key : keys)
    send(key, true);
  for (auto key = keys.rbegin(); key != keys.rend(); ++key)
    send(*key, false);
}

// A panel along the bottom of the screen, `height` pixels high, that keeps windows off it as a
// desktop's panel does (a dock with a strut).
class BottomPanel {
 public:
  explicit BottomPanel(int height) : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    Display* display = display_.get();
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    window_ =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, screenHeight - height,
                            static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, 0);
    Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, window_, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                    32, PropModeReplace, reinterpret_cast<unsigned char*>(&dock), 1);
    long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
    XChangeProperty(display, window_, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
    XChangeProperty(display, window_, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(strut), 4);
    XMapWindow(display, window_);
    XSync(display, False);
  }
  ~BottomPanel() {
    if (!display_) return;
    XDestroyWindow(display_.get(), window_);
    XSync(display_.get(), False);
  }
  BottomPanel(const BottomPanel&) = delete;
  BottomPanel& operator=(const BottomPanel&) = delete;

 private:
  DisplayHandle display_;
  Window window_ = None;
};

struct ToolCase {
  const char* name;
  void (ToolWindows::*open)();
  std::function<QWidget*(const ToolWindows&)> window;
};

const std::vector<ToolCase>& ToolCases() {
  static const std::vector<ToolCase> cases = {
      {"find", &ToolWindows::OpenFind, [](const ToolWindows& tools) { return tools.Find(); }},
      {"season", &ToolWindows::OpenSeason, [](const ToolWindows& tools) { return tools.Season(); }},
      {"CSV export", &ToolWindows::OpenCsvExport,
       [](const ToolWindows& tools) { return tools.CsvExport(); }},
      {"CSV import", &ToolWindows::OpenCsvImport,
       [](const ToolWindows& tools) { return tools.CsvImport(); }},
  };
  return cases;
}

class ToolWindowDesktopTest : public WindowsOnTheDesktop {
 protected:
  void SetUp() override {
    WindowsOnTheDesktop::SetUp();
    if (IsSkipped()) return;
    folder.Write("log.xml",
                 CatchLogDocument("<ROW Date=\"20050612\" Name=\"ayu\" Size=\"21cm\"/>"));
    Main().show();
    ASSERT_TRUE(WaitUntilFramed(Main()));
    Main().OpenDataFileAt(folder.Path("log.xml"));
  }

  TfrmTarnwick& Main() { return *created->catchLog; }
  ToolWindows& Tools() { return Main().toolWindows; }

  QWidget& Open(const ToolCase& tool) {
    (Tools().*tool.open)();
    QWidget* window = tool.window(Tools());
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(WaitUntilFramed(*window)) << tool.name;
    QTest::qWait(100);  // any move Qt makes after the window manager's first placement
    return *window;
  }

  static bool ActiveIs(const QWidget& window) {
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 5000);
  }

  TempFolder folder;
};

}  // namespace

TEST_F(ToolWindowDesktopTest, EachBelongsToTheMainWindowOffTheTaskBarAndEscapeClosesIt) {
  for (const ToolCase& tool : ToolCases()) {
    SCOPED_TRACE(tool.name);
    for (int opening = 0; opening < 2; ++opening) {
      QWidget& window = Open(tool);
      const XWindowFacts facts = FactsOf(window);
      EXPECT_EQ(facts.transientFor, XWindowOf(Main()));
      EXPECT_TRUE(facts.InState("_NET_WM_STATE_SKIP_TASKBAR"));
      // A dialog to the window manager, which its switcher lists even off the task bar.
      ASSERT_FALSE(facts.windowType.empty());
      EXPECT_EQ(facts.windowType.front(), "_NET_WM_WINDOW_TYPE_DIALOG");
      ASSERT_TRUE(ActiveIs(window));
      PressKeys({XK_Escape});
      EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
    }
  }
}

TEST_F(ToolWindowDesktopTest, TheWindowManagersSwitcherReachesAToolWindow) {
  QWidget& find = Open(ToolCases()[0]);
  ASSERT_TRUE(ActiveIs(find));
  PressKeys({XK_Alt_L, XK_Tab});
  EXPECT_TRUE(ActiveIs(Main()));
  PressKeys({XK_Alt_L, XK_Tab});
  EXPECT_TRUE(ActiveIs(find));
}

TEST_F(ToolWindowDesktopTest, EachOpensNearTheMainWindowWithinTheWorkArea) {
  // The work area of a 768-line screen with a 30-line panel: less than the season window's
  // height with its frame.
  const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
  const BottomPanel panel(screenHeight - 738);
  ASSERT_TRUE(QTest::qWaitFor(
      [] { return QGuiApplication::primaryScreen()->availableGeometry().height() == 738; }, 5000));
  const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
  const XWindowFacts main = FactsOf(Main());
  const QRect mainFrame(main.frameTopLeft, main.frameSize);
  for (const ToolCase& tool : ToolCases()) {
    SCOPED_TRACE(tool.name);
    const XWindowFacts facts = FactsOf(Open(tool));
    const QRect frame(facts.frameTopLeft, facts.frameSize);
    EXPECT_TRUE(workArea.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " "
                                          << frame.width() << "x" << frame.height();
    // Near: over the main window or against one of its sides.
    EXPECT_TRUE(frame.intersects(mainFrame.adjusted(-1, -1, 1, 1)));
  }
}

// Maximized, the window is the window manager's to place: the placement near the main window
// does not undo it when the frame changes.
TEST_F(ToolWindowDesktopTest, AResizableOneStaysMaximized) {
  QWidget& season = Open(ToolCases()[1]);
  season.showMaximized();
  const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return season.isMaximized() && season.width() >= workArea.width() - 10; }, 5000));
  QTest::qWait(300);
  EXPECT_TRUE(season.isMaximized());
  EXPECT_GE(season.width(), workArea.width() - 10);
}
