#include <QApplication>
#include <QFileDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/FailureReport.h"
#include "app/Startup.h"
#include "catchlog/Utarnwick.h"
#include "controls/FailureBoundary.h"
#include "controls/Panel.h"
#include "platform/FileSystem.h"
#include "tests/desktop/DesktopTest.h"
#include "tests/desktop/XWindowFacts.h"
#include "tests/storage/CatchLogFixture.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/TempFolder.h"

// After Qt's headers: Xlib's macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

// The keyboard as the user has it: each key goes through the X server to whichever window
// holds the keyboard focus there, not to the window a test names.
class Keyboard {
 public:
  Keyboard() : display_(XOpenDisplay(nullptr)) {}
  bool Open() const { return display_ != nullptr; }

  void Press(KeySym key) {
    const KeyCode code = XKeysymToKeycode(display_.get(), key);
    XTestFakeKeyEvent(display_.get(), code, True, CurrentTime);
    XTestFakeKeyEvent(display_.get(), code, False, CurrentTime);
    XFlush(display_.get());
  }
  // Lower-case letters, digits and ".": their key symbols are their own codes.
  void Type(const char* text) {
    for (; *text != '\0'; ++text)
      Press(static_cast<KeySym>(*text));
  }
  // The pointer moved to a point of the screen, where a user's mouse may rest.
  void MovePointer(int x, int y) {
    XTestFakeMotionEvent(display_.get(), -1, x, y, CurrentTime);
    XFlush(display_.get());
  }
  // A window of the desktop's own under all others, as a file manager draws its icons in.
  void ShowDesktopWindow() {
    Display* x = display_.get();
    desktop_ = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1280, 1024, 0, 0, 0);
    const Atom type = XInternAtom(x, "_NET_WM_WINDOW_TYPE", False);
    const Atom kind = XInternAtom(x, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XChangeProperty(x, desktop_, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&kind), 1);
    XMapWindow(x, desktop_);
    XFlush(x);
  }
  // The keyboard focus given to that desktop window, as a window manager may give it when the
  // window that held it goes.
  void FocusDesktopWindow() {
    XSetInputFocus(display_.get(), desktop_, RevertToParent, CurrentTime);
    XFlush(display_.get());
  }
  // The X window that holds the keyboard focus.
  Window Focus() const {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display_.get(), &focus, &revert);
    return focus;
  }

 private:
  std::unique_ptr<Display, DisplayCloser> display_;
  Window desktop_ = None;
};

// Waits, handling events, until `done` holds or `limit` has passed; gives `done` at the end.
bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end)
    QTest::qWait(10);
  return done();
}

}  // namespace

// 開く by keys alone (F10, Down, Return, a name, Return), again and again: each time the main
// window is the active one again when the open dialog has gone, for the window manager as for
// the application, whichever window the window manager gave the keyboard to, with the focus
// back on the entry panel where the keys left it, and the next key reaches it.
TEST(OpenByKeys, TheMainWindowHasTheKeysAgainAfterEachOpen) {
  if (!DesktopMissing().empty()) GTEST_SKIP() << DesktopMissing();
  Keyboard keyboard;
  ASSERT_TRUE(keyboard.Open());
  keyboard.ShowDesktopWindow();
  keyboard.MovePointer(1200, 1000);
  failure_boundary::SetReporter(ReportFailure);
  const std::string startedIn = files::CurrentDirectory();
  TempFolder folder;
  mkdir(folder.Path("XmlData").c_str(), 0755);
  folder.Write("XmlData/log.xml",
               CatchLogDocument("<ROW Date=\"20050601\" Name=\"ayu\"/><ROW Date=\"20050602\" "
                                "Name=\"iwana\"/>"));
  for (int open = 1; open <= 8; ++open) {
    SCOPED_TRACE("open " + std::to_string(open));
    Windows windows = CreateWindows();
    TfrmTarnwick& window = *windows.catchLog;
    window.UseExecutableFolder(folder.Path() + "/");
    window.show();
    ASSERT_TRUE(WaitUntilFramed(window));
    const auto xWindow = static_cast<Window>(XWindowOf(window));
    ASSERT_TRUE(WaitFor([&] {
      return QApplication::activeWindow() == &window && keyboard.Focus() == xWindow;
    })) << "the main window was not active at the start";
    QWidget* const before = QApplication::focusWidget();
    EXPECT_EQ(before, window.Panel2);

    ModalAnswer dialog([&](QWidget& box) {
      EXPECT_NE(qobject_cast<QFileDialog*>(&box), nullptr);
      keyboard.Type("log.xml");
      keyboard.Press(XK_Return);
      // Handled here, inside the dialog's own wait, until the keys have closed it.
      WaitFor([&] { return !box.isVisible(); });
      // The window manager may hand the keyboard to another window when the dialog goes (a
      // desktop with a panel and a file manager's desktop window does, now and then).
      if (open % 2 == 0) keyboard.FocusDesktopWindow();
    });
    keyboard.Press(XK_F10);
    ASSERT_TRUE(WaitFor([&] { return window.menuBar()->activeAction() != nullptr; }));
    keyboard.Press(XK_Down);
    ASSERT_TRUE(WaitFor([&] { return window.FileMain->isVisible(); }));
    keyboard.Press(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return window.cdsFish.EntryCount() == 2; })) << "nothing opened";
    EXPECT_EQ(dialog.Answered(), 1);

    EXPECT_TRUE(WaitFor([&] {
      return QApplication::activeWindow() == &window && keyboard.Focus() == xWindow;
    })) << "the main window is not the active window after the open: the X focus is on "
        << keyboard.Focus() << ", the main window is " << xWindow << ", the application's active "
        << "window " << QApplication::activeWindow();
    EXPECT_EQ(QApplication::focusWidget(), before);
    // A key now reaches the main window: Tab goes on to the first button left on.
    keyboard.Press(XK_Tab);
    EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == window.btnEdit; }))
        << "Tab did not reach the main window";
    CloseDown(std::move(windows));
  }
  failure_boundary::SetReporter({});
  files::SetCurrentDirectory(startedIn);
}
