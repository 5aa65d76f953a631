// The child of the crash tests: opens XmlData/log.xml beside the given folder through the
// open dialog, makes the session's changes and is killed with SIGKILL where the plan says:
//   after N              once change N has returned;
//   tear N BYTES         inside the journal write of change N, after BYTES of its bytes
//                        ("half", "all-but-one", or "all": everything written, not flushed);
//   save N               inside the save at the end of the run after change N, once the
//                        temporary file holds 100 bytes of the catch log.
// Nothing of it ever ends normally; an unexpected end is an exit code the test sees.

#include <QApplication>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "controls/JapaneseDesktop.h"
#include "tests/catchlog/session/JournalSession.h"

namespace {

std::string tearAt;

ssize_t TearingWrite(int fd, const void* bytes, std::size_t count, off_t offset) {
  std::size_t keep = count;
  if (tearAt == "half") {
    keep = count / 2;
  } else if (tearAt == "all-but-one") {
    keep = count - 1;
  } else if (tearAt != "all") {
    keep = std::min<std::size_t>(count, std::stoul(tearAt));
  }
  if (pwrite(fd, bytes, keep, offset) != static_cast<ssize_t>(keep)) std::_Exit(3);
  kill(getpid(), SIGKILL);
  return -1;
}

// Lets no file grow past 100 bytes; the write that would is killed as a crash would.
void KillAtTheHundredthByte() {
  signal(SIGXFSZ, [](int) { kill(getpid(), SIGKILL); });
  const rlimit limit{100, 100};
  setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string folder = argv[1];
  const std::string plan = argv[2];
  const int step = std::atoi(argv[3]);
  if (plan == "tear" && argc == 5) tearAt = argv[4];
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  SetUpJapaneseDesktop();
  TfrmTarnwick window;
  window.FormCreate();
  window.UseExecutableFolder(folder + "/");
  journal_session::Answerer answerer("log.xml");
  window.FileOpenClick();
  if (window.cdsFish.EntryCount() != 3) return 4;
  for (int change = 1; change <= journal_session::kSteps; ++change) {
    if (plan == "tear" && change == step) window.journal.UseWriteCall(TearingWrite);
    journal_session::MakeChange(window, change);
    if (plan == "after" && change == step) kill(getpid(), SIGKILL);
    if (plan == "save" && change == step) {
      KillAtTheHundredthByte();
      window.cdsFish.Close();
    }
  }
  return 5;
}
