#include "tests/desktop/VirtualDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::filesystem::path candidate =
        std::filesystem::path(folders.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// Starts a program that ends with the test process, its output out of the test's way.
pid_t Spawn(const std::vector<std::string>& arguments, int keepOpen = -1) {
  const pid_t child = fork();
  if (child != 0) return child;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  const int quiet = open("/dev/null", O_WRONLY);
  dup2(quiet, STDOUT_FILENO);
  dup2(quiet, STDERR_FILENO);
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != keepOpen) close(fd);
  }
  std::vector<char*> argv;
  for (const auto& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

void End(pid_t& child) {
  if (child <= 0) return;
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  child = -1;
}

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
  if (data) XFree(data);
  return found;
}

}  // namespace

VirtualDesktop::VirtualDesktop() {
  if (StartServer()) StartWindowManager();
}

VirtualDesktop::~VirtualDesktop() {
  End(windowManager_);
  End(server_);
}

bool VirtualDesktop::StartServer() {
  const std::string server = FindOnPath("Xvfb");
  if (server.empty()) {
    missing_ = "Xvfb is not installed";
    return false;
  }
  int numberPipe[2];
  if (pipe(numberPipe) != 0) {
    missing_ = "no pipe for Xvfb";
    return false;
  }
  server_ = Spawn({server, "-displayfd", std::to_string(numberPipe[1]), "-screen", "0",
                   "1280x1024x24", "-nolisten", "tcp"},
                  numberPipe[1]);
  close(numberPipe[1]);
  std::string number;
  pollfd ready{numberPipe[0], POLLIN, 0};
  char c = 0;
  while (poll(&ready, 1, 20000) == 1 && read(numberPipe[0], &c, 1) == 1 && c != '\n') {
    number += c;
  }
  close(numberPipe[0]);
  if (number.empty()) {
    missing_ = "Xvfb did not start";
    return false;
  }
  display_ = ":" + number;
  return true;
}

bool VirtualDesktop::StartWindowManager() {
  const std::string windowManager = FindOnPath("openbox");
  if (windowManager.empty()) {
    missing_ = "openbox is not installed";
    return false;
  }
  setenv("DISPLAY", display_.c_str(), 1);
  windowManager_ = Spawn({windowManager, "--sm-disable"});
  ::Display* display = XOpenDisplay(display_.c_str());
  if (!display) {
    missing_ = "cannot open display " + display_;
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!WindowManagerRuns(display) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const bool runs = WindowManagerRuns(display);
  XCloseDisplay(display);
  if (!runs) missing_ = "openbox did not start";
  return runs;
}
