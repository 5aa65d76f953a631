#include "tests/desktop/XWindowFacts.h"

#include <QTest>

#include <memory>

// After Qt's headers: Xlib's macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

// A connection of the test's own, so that nothing Qt caches stands between.
std::unique_ptr<Display, DisplayCloser> OpenDisplay() {
  return std::unique_ptr<Display, DisplayCloser>(XOpenDisplay(nullptr));
}

template <typename Item>
std::vector<Item> Property(Display* display, Window window, const char* name, Atom kind) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<Item> items;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, kind,
                         &type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const auto* values = reinterpret_cast<const long*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

QPoint RootPosition(Display* display, Window window) {
  int x = 0;
  int y = 0;
  Window child = None;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return {x, y};
}

// The ancestor the window manager made a child of the root window: the frame.
Window FrameOf(Display* display, Window window) {
  const Window root = DefaultRootWindow(display);
  for (;;) {
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count)) return window;
    if (children) XFree(children);
    if (parent == root || parent == None) return window;
    window = parent;
  }
}

}  // namespace

XWindowFacts FactsOf(const QWidget& widget) {
  XWindowFacts facts;
  auto display = OpenDisplay();
  if (!display) return facts;
  const auto window = static_cast<Window>(widget.winId());
  const Window frame = FrameOf(display.get(), window);
  int x = 0;
  int y = 0;
  Window root = None;
  unsigned int width = 0;
  unsigned int height = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  XGetGeometry(display.get(), frame, &root, &x, &y, &width, &height, &border, &depth);
  facts.frameTopLeft = {x, y};
  facts.clientTopLeft = RootPosition(display.get(), window);
  facts.frameExtents = Property<long>(display.get(), window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  for (long atom : Property<long>(display.get(), window, "_NET_WM_STATE", XA_ATOM)) {
    char* name = XGetAtomName(display.get(), static_cast<Atom>(atom));
    facts.netWmState.emplace_back(name);
    XFree(name);
  }
  Window owner = None;
  facts.transientFor = XGetTransientForHint(display.get(), window, &owner) && owner != None;
  return facts;
}

bool WaitUntilFramed(const QWidget& window) {
  return QTest::qWaitFor([&] {
    const XWindowFacts facts = FactsOf(window);
    return facts.frameExtents.size() == 4 && facts.frameTopLeft != facts.clientTopLeft;
  });
}
