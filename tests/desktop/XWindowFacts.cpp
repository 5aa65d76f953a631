/*
 * Gathers, for a shown top-level widget, what the X server and the window manager record about its
 * window, through a fresh Xlib connection for each call. FactsOf climbs from the widget's window
 * to its frame, the ancestor whose parent is the root. It reads the frame's geometry and the
 * client's screen position, then reads EWMH and ICCCM properties through helpers that each free
 * what Xlib allocated. WaitUntilFramed calls FactsOf repeatedly through QTest::qWaitFor until the
 * window shows signs of being framed.
 */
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
  // Uses DISPLAY; a null connection makes FactsOf return default facts.
  return std::unique_ptr<Display, DisplayCloser>(XOpenDisplay(nullptr));
}

// Reads up to 65536 32-bit items of the requested type. Xlib hands format-32 data back as an array
// of long, hence the cast. A missing property, another type or another format gives an empty
// vector.
template <typename Item>
std::vector<Item> Property(Display* display, Window window, const char* name, Atom kind) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<Item> items;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 65536, False, kind,
                         &type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const auto* values = reinterpret_cast<const long*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

std::string Utf8Property(Display* display, Window window, const char* name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False,
                         XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 8) {
    // For format 8, count is a byte count, so the text is taken by length and no terminating null
    // is needed.
    text.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data) XFree(data);
  return text;
}

// The sizes of the images in _NET_WM_ICON: width, height, then the pixels, one after another.
std::vector<QSize> IconSizes(const std::vector<long>& icon) {
  std::vector<QSize> sizes;
  // For {2, 1, p, p, 16, 16, ...} this gives 2x1 and then jumps to index 4 for 16x16. The loop
  // stops when fewer than two values remain or a side is not positive.
  for (std::size_t at = 0; at + 2 <= icon.size();) {
    const long width = icon[at];
    const long height = icon[at + 1];
    if (width <= 0 || height <= 0) break;
    sizes.emplace_back(static_cast<int>(width), static_cast<int>(height));
    at += 2 + static_cast<std::size_t>(width * height);
  }
  return sizes;
}

std::vector<std::string> AtomNames(Display* display, Window window, const char* property) {
  std::vector<std::string> names;
  for (long atom : Property<long>(display, window, property, XA_ATOM)) {
    char* name = XGetAtomName(display, static_cast<Atom>(atom));
    names.emplace_back(name);
    XFree(name);
  }
  return names;
}

QPoint RootPosition(Display* display, Window window) {
  int x = 0;
  int y = 0;
  Window child = None;
  // Translating the client's origin (0, 0) to the root gives its screen position, whatever frame
  // it sits in.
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
    // An unframed top-level window is its own result. Its frame corner then equals its client
    // corner, which is what WaitUntilFramed waits to see change.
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
  // The frame's parent is the root, so x and y are screen coordinates.
  XGetGeometry(display.get(), frame, &root, &x, &y, &width, &height, &border, &depth);
  facts.frameTopLeft = {x, y};
  facts.frameSize = {static_cast<int>(width), static_cast<int>(height)};
  facts.clientTopLeft = RootPosition(display.get(), window);
  facts.frameExtents = Property<long>(display.get(), window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  facts.netWmState = AtomNames(display.get(), window, "_NET_WM_STATE");
  facts.windowType = AtomNames(display.get(), window, "_NET_WM_WINDOW_TYPE");
  Window owner = None;
  // transientFor stays 0 when the window has no such hint.
  if (XGetTransientForHint(display.get(), window, &owner)) facts.transientFor = owner;
  facts.iconSizes = IconSizes(Property<long>(display.get(), window, "_NET_WM_ICON", XA_CARDINAL));
  facts.iconName = Utf8Property(display.get(), window, "_NET_WM_ICON_NAME");
  // Zero-initialised so that a member the call leaves unset reads as null. The strings are copied
  // before being freed.
  XClassHint hint{};
  if (XGetClassHint(display.get(), window, &hint)) {
    facts.instanceName = hint.res_name ? hint.res_name : "";
    facts.className = hint.res_class ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  return facts;
}

unsigned long XWindowOf(const QWidget& window) {
  return static_cast<unsigned long>(window.winId());
}

bool WaitUntilFramed(const QWidget& window) {
  return QTest::qWaitFor([&] {
    const XWindowFacts facts = FactsOf(window);
    // Four extents means the manager published _NET_FRAME_EXTENTS. Differing corners means the
    // window now sits inside a decorated frame.
    return facts.frameExtents.size() == 4 && facts.frameTopLeft != facts.clientTopLeft;
  });
}
