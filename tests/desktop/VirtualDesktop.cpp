/*
 * Starts an Xvfb server and then openbox on it for the desktop tests, and records in missing_ the
 * first reason a step failed. The constructor runs StartServer, and StartWindowManager only after
 * the server succeeds. Xvfb picks its own display number and reports it through a pipe given with
 * -displayfd. That number becomes display_ and is exported as DISPLAY before openbox starts.
 * Readiness of the window manager is judged by polling a root window property for up to 20
 * seconds.
 */
#include "tests/desktop/VirtualDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// True only when the root window's _NET_SUPPORTING_WM_CHECK can be read as a window and exactly
// one item comes back; before a window manager sets it, count stays 0.
bool WindowManagerRuns(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool found =
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      count == 1;
  // Freed whenever Xlib returned data, whether or not an item was found.
  if (data) XFree(data);
  return found;
}

}  // namespace

VirtualDesktop::VirtualDesktop() {
  // With no server there is no window manager to start, so missing_ keeps the server's reason.
  if (StartServer()) StartWindowManager();
}

// The window manager goes before the server it runs on.
VirtualDesktop::~VirtualDesktop() {
  windowManager_.reset();
  server_.reset();
}

bool VirtualDesktop::StartServer() {
  const std::string server = FindOnPath("Xvfb");
  if (server.empty()) {
    missing_ = "Xvfb is not installed";
    return false;
  }
  // Xvfb writes its chosen display number to the write end named in the -displayfd argument.
  int numberPipe[2];
  if (pipe(numberPipe) != 0) {
    missing_ = "no pipe for Xvfb";
    return false;
  }
  server_.emplace(std::vector<std::string>{server, "-displayfd", std::to_string(numberPipe[1]),
                                           "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                  std::vector<std::string>{}, numberPipe[1]);
  // This process's copy of the write end is closed once the server holds it.
  close(numberPipe[1]);
  // Waits at most 20 seconds; an empty result means no number arrived.
  const std::string number = FirstLineFrom(numberPipe[0], std::chrono::seconds(20));
  close(numberPipe[0]);
  if (number.empty()) {
    missing_ = "Xvfb did not start";
    return false;
  }
  // A reported "1" gives the display name ":1".
  display_ = ":" + number;
  return true;
}

bool VirtualDesktop::StartWindowManager() {
  const std::string windowManager = FindOnPath("openbox");
  if (windowManager.empty()) {
    missing_ = "openbox is not installed";
    return false;
  }
  // Overwrites any inherited DISPLAY, so openbox and later XOpenDisplay(nullptr) calls in FactsOf
  // connect to this server.
  setenv("DISPLAY", display_.c_str(), 1);
  windowManager_.emplace(std::vector<std::string>{windowManager, "--sm-disable"});
  ::Display* display = XOpenDisplay(display_.c_str());
  if (!display) {
    missing_ = "cannot open display " + display_;
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Polls every 20 ms until the deadline.
  while (!WindowManagerRuns(display) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Checked once more after the loop, so a manager that appears at the deadline still counts.
  const bool runs = WindowManagerRuns(display);
  XCloseDisplay(display);
  if (!runs) missing_ = "openbox did not start";
  return runs;
}
