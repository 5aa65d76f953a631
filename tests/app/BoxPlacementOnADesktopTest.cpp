#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/FailureReport.h"
#include "app/MessageDialog.h"
#include "platform/Failure.h"
#include "platform/MessageText.h"
#include "tests/support/ModalAnswer.h"

extern char** environ;

// The boxes under a real window manager, which frames a window only once it is mapped: the
// test starts Xvfb and openbox and runs this program again on that display, where the case
// marked by kOnDesktop does the checking.
namespace {

constexpr char kOnDesktop[] = "TARNWICK_BOXES_ON_A_DESKTOP";

bool Installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    if (access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

// A child process, ended when the object goes.
class Child {
 public:
  Child(const std::vector<std::string>& arguments, const std::vector<std::string>& settings) {
    std::vector<std::string> environment(settings);
    for (char** entry = environ; *entry != nullptr; ++entry)
      environment.emplace_back(*entry);
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    for (const std::string& setting : environment)
      envp.push_back(const_cast<char*>(setting.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

  bool Started() const { return pid_ > 0; }
  // The exit code, or -1 when it is still running after `limit` (it is then killed).
  int Wait(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
};

// Runs a command to its end; true when it exits with 0.
bool Succeeds(const std::vector<std::string>& arguments) {
  Child command(arguments, {});
  return command.Started() && command.Wait(std::chrono::seconds(5)) == 0;
}

// The display number Xvfb writes once it is ready, or an empty text.
std::string ReadDisplay(int fd) {
  std::string number;
  pollfd ready{fd, POLLIN, 0};
  while (poll(&ready, 1, 10000) == 1) {
    char c = 0;
    if (read(fd, &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  return number;
}

// The frame the window manager has put around the window, as it announces it on the window
// (left, right, top, bottom); null until it has framed the window.
QMargins AnnouncedFrame(const QWidget& window) {
  const std::string command =
      "xprop -id " + std::to_string(window.winId()) + " _NET_FRAME_EXTENTS 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> output(popen(command.c_str(), "r"), pclose);
  char line[256] = {};
  int left = 0, right = 0, top = 0, bottom = 0;
  if (output == nullptr || fgets(line, sizeof line, output.get()) == nullptr ||
      std::sscanf(line, "_NET_FRAME_EXTENTS(CARDINAL) = %d, %d, %d, %d", &left, &right, &top,
                  &bottom) != 4) {
    return QMargins();
  }
  return QMargins(left, top, right, bottom);
}

// Where the frame's middle stands from the middle of the work area, once the window manager
// has framed the box and the box has had the time to place itself again.
QPoint FrameOffCentre(QWidget& box) {
  QMargins frame;
  for (int waited = 0; waited < 3000 && frame.isNull(); waited += 50) {
    QTest::qWait(50);
    frame = AnnouncedFrame(box);
  }
  QTest::qWait(300);
  return box.geometry().marginsAdded(frame).center() -
         QGuiApplication::primaryScreen()->availableGeometry().center();
}

}  // namespace

TEST(BoxPlacementOnADesktop, TheBoxesFramesStandInTheMiddleOfTheScreen) {
  if (std::getenv(kOnDesktop) != nullptr) GTEST_SKIP() << "the desktop's own run";
  for (const char* program : {"Xvfb", "openbox", "xprop"}) {
    if (!Installed(program)) GTEST_SKIP() << program << " is not installed";
  }
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  Child server({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "1280x1024x24",
                "-nolisten", "tcp"},
               {});
  close(pipeFds[1]);
  const std::string display = ":" + ReadDisplay(pipeFds[0]);
  close(pipeFds[0]);
  ASSERT_TRUE(server.Started());
  ASSERT_NE(display, ":");
  Child manager({"openbox"}, {"DISPLAY=" + display});
  ASSERT_TRUE(manager.Started());
  // The window manager is ready once it has put up its mark on the root window.
  bool managed = false;
  for (int tries = 0; tries < 300 && !managed; ++tries) {  // up to half a minute on a busy machine
    managed = Succeeds(
        {"sh", "-c",
         "xprop -display " + display + " -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"});
    if (!managed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(managed);
  Child run({"/proc/self/exe", "--gtest_filter=BoxPlacementOnADesktop.OnTheDesktop"},
            {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", std::string(kOnDesktop) + "=1",
             "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_TRUE(run.Started());
  EXPECT_EQ(run.Wait(std::chrono::seconds(60)), 0);
}

TEST(BoxPlacementOnADesktop, OnTheDesktop) {
  if (std::getenv(kOnDesktop) == nullptr) GTEST_SKIP() << "run on its desktop by the case above";
  // A framed window of the application, as the main window is when a box opens.
  QWidget main;
  main.setFixedSize(400, 300);
  main.move(0, 0);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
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
