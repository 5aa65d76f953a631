#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/desktop/DesktopTest.h"
#include "tests/desktop/SpawnedProgram.h"
#include "tests/support/TempFolder.h"

// After Qt's headers: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

// The startup-notification messages on the root window, as a panel or a launcher reads them:
// each in 20-byte pieces, the first of type _NET_STARTUP_INFO_BEGIN, the others
// _NET_STARTUP_INFO, from one window of the sender's, ended by a NUL byte.
class StartupMessages {
 public:
  StartupMessages() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    root_ = DefaultRootWindow(display_.get());
    begin_ = XInternAtom(display_.get(), "_NET_STARTUP_INFO_BEGIN", False);
    more_ = XInternAtom(display_.get(), "_NET_STARTUP_INFO", False);
    XSelectInput(display_.get(), root_, PropertyChangeMask);
    XSync(display_.get(), False);
  }

  bool Open() const { return display_ != nullptr; }
  Display* X() const { return display_.get(); }

  // Sends a message as a launcher does, from a window of its own made for it.
  void Send(const std::string& text) {
    Display* x = display_.get();
    const Window sender = XCreateSimpleWindow(x, root_, -100, -100, 1, 1, 0, 0, 0);
    const std::string bytes = text + '\0';
    for (std::size_t at = 0; at < bytes.size(); at += 20) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = sender;
      event.xclient.message_type = at == 0 ? begin_ : more_;
      event.xclient.format = 8;
      bytes.copy(event.xclient.data.b, 20, at);
      XSendEvent(x, root_, False, PropertyChangeMask, &event);
    }
    XDestroyWindow(x, sender);
    XSync(x, False);
  }

  // The next whole message, or nullopt when none comes before `deadline`.
  std::optional<std::string> Next(Clock::time_point deadline) {
    Display* x = display_.get();
    while (Clock::now() < deadline) {
      if (XPending(x) == 0) {
        usleep(2000);
        continue;
      }
      XEvent event;
      XNextEvent(x, &event);
      if (event.type != ClientMessage || event.xclient.format != 8) continue;
      const Atom type = event.xclient.message_type;
      if (type != begin_ && type != more_) continue;
      std::string& text = pieces_[event.xclient.window];
      if (type == begin_) text.clear();
      const std::string piece(event.xclient.data.b, 20);
      const std::size_t end = piece.find('\0');
      text += piece.substr(0, end);
      if (end != std::string::npos) {
        std::string whole = std::move(text);
        pieces_.erase(event.xclient.window);
        return whole;
      }
    }
    return std::nullopt;
  }

 private:
  std::unique_ptr<Display, DisplayCloser> display_;
  Window root_ = 0;
  Atom begin_ = 0;
  Atom more_ = 0;
  std::map<Window, std::string> pieces_;
};

// A launch message as a panel reads it: its type before the colon, then key=value pairs
// separated by spaces, a value either in double quotes (where a backslash takes the next byte as
// it is) or bare (where a backslash takes the next byte, a space included, as it is).
struct LaunchMessage {
  std::string type;
  std::map<std::string, std::string> values;
};

LaunchMessage Parse(const std::string& text) {
  LaunchMessage message;
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return message;
  message.type = text.substr(0, colon);
  std::size_t at = colon + 1;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ')
      ++at;
    const std::size_t equals = text.find('=', at);
    if (equals == std::string::npos) break;
    const std::string key = text.substr(at, equals - at);
    std::string value;
    at = equals + 1;
    const bool quoted = at < text.size() && text[at] == '"';
    if (quoted) ++at;
    while (at < text.size()) {
      const char byte = text[at++];
      if (byte == '\\' && at < text.size()) {
        value += text[at++];
      } else if (quoted ? byte == '"' : byte == ' ') {
        break;
      } else {
        value += byte;
      }
    }
    message.values[key] = value;
  }
  return message;
}

// A value as a launcher writes it in a message: in double quotes, a quote or a backslash in it
// escaped.
std::string Quoted(const std::string& value) {
  std::string quoted = "\"";
  for (const char byte : value) {
    if (byte == '"' || byte == '\\') quoted += '\\';
    quoted += byte;
  }
  return quoted + '"';
}

// The windows of the class `className` in the whole tree below `window`, and of those the
// ones that show.
struct ClassWindows {
  int all = 0;
  int viewable = 0;
};

void CountWindows(Display* x, Window window, const std::string& className, ClassWindows& found) {
  XClassHint hint{};
  if (XGetClassHint(x, window, &hint) != 0) {
    if (hint.res_class != nullptr && className == hint.res_class) {
      ++found.all;
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(x, window, &attributes) != 0 && attributes.map_state == IsViewable) {
        ++found.viewable;
      }
    }
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(x, window, &root, &parent, &children, &count) == 0) return;
  for (unsigned int i = 0; i < count; ++i)
    CountWindows(x, children[i], className, found);
  if (children != nullptr) XFree(children);
}

ClassWindows TarnwickWindows(Display* x) {
  ClassWindows found;
  CountWindows(x, DefaultRootWindow(x), "Tarnwick", found);
  return found;
}

// Waits until `count` of the program's windows show; gives how many show at the end.
int WaitForShown(Display* x, int count) {
  const auto limit = Clock::now() + std::chrono::seconds(60);
  while (TarnwickWindows(x).viewable < count && Clock::now() < limit)
    usleep(10000);
  return TarnwickWindows(x).viewable;
}

// A launcher that starts the program with startup notification announces the launch, then
// starts it with the launch's id in DESKTOP_STARTUP_ID; the panel shows "starting" until the
// program sends "remove" with that id. The program sends it once its main window is there
// and shown, not before, and not only at its end.
TEST(StartupNotification, TheLaunchEndsWhenTheMainWindowShows) {
  if (!DesktopMissing().empty()) GTEST_SKIP() << DesktopMissing();
  StartupMessages messages;
  ASSERT_TRUE(messages.Open());
  const std::string id = "tarnwick-check-" + std::to_string(getpid()) + "_TIME0";
  messages.Send("new: ID=" + id + " NAME=Tarnwick BIN=tarnwick ICON=org.tarnwick.Tarnwick");
  SpawnedProgram program({TARNWICK_EXECUTABLE}, {"DESKTOP_STARTUP_ID=" + id});
  ASSERT_TRUE(program.Started());

  const auto limit = Clock::now() + std::chrono::seconds(60);
  std::optional<ClassWindows> atRemove;
  while (const auto message = messages.Next(limit)) {
    if (*message == "remove: ID=" + id) {
      atRemove = TarnwickWindows(messages.X());
      break;
    }
  }
  ASSERT_TRUE(atRemove) << "the program never ended its launch";
  EXPECT_GE(atRemove->all, 1) << "the launch ended before the main window was made";
  // The window manager maps the window when it has framed it: a moment after the program's
  // own request, which is when the launch ends.
  EXPECT_EQ(WaitForShown(messages.X(), 1), 1) << "the main window did not show";
}

// A launcher that writes the file it opens into the id (a panel's launcher given an entry
// with %f) hands the program an id with spaces, quotes and backslashes in it. The program ends
// that launch, and only that one, with a message whose id reads back as the launcher gave it.
TEST(StartupNotification, AnIdWithASpaceAQuoteAndABackslashEndsItsLaunch) {
  if (!DesktopMissing().empty()) GTEST_SKIP() << DesktopMissing();
  StartupMessages messages;
  ASSERT_TRUE(messages.Open());
  const std::string id = "tarnwick \"log\" C:\\XmlData\\ /" + std::to_string(getpid()) + "_TIME0";
  messages.Send("new: ID=" + Quoted(id) + " NAME=Tarnwick BIN=tarnwick");
  SpawnedProgram program({TARNWICK_EXECUTABLE}, {"DESKTOP_STARTUP_ID=" + id});
  ASSERT_TRUE(program.Started());

  std::vector<std::string> removes;
  auto limit = Clock::now() + std::chrono::seconds(60);
  while (const auto message = messages.Next(limit)) {
    const LaunchMessage parsed = Parse(*message);
    if (parsed.type != "remove") continue;
    removes.push_back(parsed.values.count("ID") ? parsed.values.at("ID") : "(no ID)");
    // Any second message, such as one with the id unescaped, comes right after the first.
    limit = std::min(limit, Clock::now() + std::chrono::seconds(2));
  }
  EXPECT_EQ(removes, std::vector<std::string>{id});
  EXPECT_EQ(WaitForShown(messages.X(), 1), 1) << "the main window did not show";
}

// A command line that names no catch log the right way: the main window shows with the box
// that says why above it, and no file is made under a name that was meant as an option.
TEST(CommandLine, AnOptionOrASecondNameGetsABoxAndOpensNothing) {
  if (!DesktopMissing().empty()) GTEST_SKIP() << DesktopMissing();
  const std::unique_ptr<Display, DisplayCloser> x(XOpenDisplay(nullptr));
  ASSERT_TRUE(x);
  for (const std::vector<std::string>& named :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"a.xml", "b.xml"}}) {
    SCOPED_TRACE(named.front());
    TempFolder folder;
    std::vector<std::string> command = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder.Path(),
                                        TARNWICK_EXECUTABLE};
    command.insert(command.end(), named.begin(), named.end());
    {
      SpawnedProgram program(command);
      ASSERT_TRUE(program.Started());
      EXPECT_EQ(WaitForShown(x.get(), 2), 2) << "no box with the main window";
    }
    EXPECT_TRUE(folder.Names().empty());
  }
}

}  // namespace
