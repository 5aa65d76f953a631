#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Startup.h"
#include "catchlog/Utarnwick.h"
#include "platform/FileSystem.h"
#include "storage/CrashJournal.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/JournalName.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/TempFolder.h"

namespace {

// Runs the program with a scripted session on `path` and ends it with `signal` once the session
// is ready; gives the wait status. `afterReady` reads what the child prints after "ready".
int RunAndSignal(const std::string& path, const std::string& script, int signal,
                 std::vector<std::string>* afterReady = nullptr) {
  ChildProcess child({END_OF_RUN_CHILD, path, script});
  EXPECT_TRUE(child.Started());
  EXPECT_EQ(child.ReadLine(), "ready");
  child.Signal(signal);
  if (afterReady != nullptr) afterReady->push_back(child.ReadLine());
  return child.Wait();
}

std::string Trace(int signal) {
  return "signal " + std::to_string(signal);
}

}  // namespace

TEST(EndOfRun, AStopSignalEndsTheRunInOrderAndSavesTheChanges) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(Trace(signal));
    TempFolder folder;
    const int status = RunAndSignal(folder.Path("log.xml"), "changes", signal);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string saved = folder.Read("log.xml");
    EXPECT_NE(saved.find("Name=\"iwana\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("yamame"), std::string::npos) << saved;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"log.xml"});
  }
}

// The event loop is busy decoding pictures when the signal comes: the decoding gives up, and
// the run ends in order with the save instead of when the work is done.
TEST(EndOfRun, AStopSignalDuringAPicturesDecodingEndsTheRunWithTheSave) {
  TempFolder folder;
  std::vector<std::string> printed;
  const int status = RunAndSignal(folder.Path("log.xml"), "decoding", SIGTERM, &printed);
  EXPECT_EQ(printed, std::vector<std::string>{"abandoned"});
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(folder.Read("log.xml").find("Name=\"iwana\""), std::string::npos);
}

TEST(EndOfRun, AStopSignalWithNothingPostedWritesNothing) {
  TempFolder folder;
  const int status = RunAndSignal(folder.Path("log.xml"), "nothing", SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(folder.Names().empty());
}

TEST(EndOfRun, AStopSignalClosesAnOpenBoxAsDismissed) {
  TempFolder folder;
  std::vector<std::string> printed;
  const int status = RunAndSignal(folder.Path("log.xml"), "box", SIGTERM, &printed);
  EXPECT_EQ(printed, std::vector<std::string>{"2"});  // Dismissed
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(folder.Read("log.xml").find("Name=\"iwana\""), std::string::npos);
}

TEST(EndOfRun, WithoutADisplayTheProgramSaysSoInOneLineAndExits1) {
  ChildProcess tarnwick({TARNWICK_EXECUTABLE}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  ASSERT_TRUE(tarnwick.Started());
  const int status = tarnwick.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(tarnwick.ErrorOutput(),
            "Tarnwick: no display to show the window on (DISPLAY is not set or cannot be "
            "reached); start it on a desktop or under Xvfb.\n");
}

// The session manager's commit request: refused while the change log holds changes, with the
// notice when the session manager lets it be shown; otherwise allowed without a word.
TEST(EndOfRun, TheSessionEndIsRefusedWhileTheChangeLogHoldsChanges) {
  struct Case {
    bool changeLog;
    bool mayInteract;
    bool mayEnd;
    int notices;
  };
  for (const Case c :
       {Case{true, true, false, 1}, Case{true, false, false, 0}, Case{false, true, true, 0}}) {
    TempFolder folder;
    std::string document =
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA>"
        "<FIELDS><FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"20\"/></FIELDS>"
        "<PARAMS CHANGE_LOG=\"1 0 4\"/></METADATA><ROWDATA><ROW RowState=\"4\" Name=\"ayu\"/>"
        "</ROWDATA></DATAPACKET>";
    if (!c.changeLog) document.replace(document.find(" CHANGE_LOG=\"1 0 4\""), 19, "");
    folder.Write("log.xml", document);
    TfrmTarnwick window;
    window.FormCreate();
    window.cdsFish.Close();
    window.cdsFish.SetFileName(folder.Path("log.xml"));
    window.cdsFish.Open();
    ASSERT_EQ(window.cdsFish.ChangeLogCount(), c.changeLog ? 1 : 0);

    int asked = 0;
    ModalAnswer answer(ModalAnswer::Key(Qt::Key_Return));
    EXPECT_EQ(SessionMayEnd(window,
                            [&] {
                              ++asked;
                              return c.mayInteract;
                            }),
              c.mayEnd);
    EXPECT_EQ(answer.Answered(), c.notices);
    EXPECT_EQ(asked, c.changeLog ? 1 : 0);  // never asked to interact when there is no need
  }
}

// Once the end has begun, stop signals that keep coming change nothing: the run still saves
// and ends with exit code 0, never killed on the way.
TEST(EndOfRun, StopSignalsDuringTheOrderlyEndAreIgnored) {
  TempFolder folder;
  ChildProcess child({END_OF_RUN_CHILD, folder.Path("log.xml"), "changes"});
  ASSERT_TRUE(child.Started());
  ASSERT_EQ(child.ReadLine(), "ready");
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::optional<int> status;
  while (!(status = child.Ended()) && std::chrono::steady_clock::now() < limit) {
    child.Signal(SIGTERM);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_NE(folder.Read("log.xml").find("Name=\"iwana\""), std::string::npos);
}

// A stop signal that closes the restore question is no answer: the journal stays as it was and
// is offered again at the next open.
TEST(EndOfRun, AStopSignalDuringTheRestoreQuestionLeavesTheJournal) {
  TempFolder folder;
  const std::string path = folder.Path("log.xml");
  // The store opened on the catch log with the journal beside it, as the window opens it.
  const auto openJournalled = [&](RecordStore& store, CrashJournal& journal) {
    store.SetJournal(&journal);
    store.Close();
    store.SetFileName(path);
    store.Open();
  };
  {
    CrashJournal journal;
    RecordStore store("cdsFish", StoredEmptyStructure());
    openJournalled(store, journal);
    store.Append();
    store.SetFieldText("Name", "ayu");
    store.Post();
    store.AcceptAllChanges();
    journal.Flush();
    store.SetFileName("");  // ended without a save, as a crash does
  }
  const std::string journalBytes = folder.Read(OwnJournalName("log.xml"));
  std::vector<std::string> printed;
  const int status = RunAndSignal(path, "journal", SIGTERM, &printed);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(printed, std::vector<std::string>{"settled"});
  EXPECT_EQ(folder.Names(), std::vector<std::string>{OwnJournalName("log.xml")});
  EXPECT_EQ(folder.Read(OwnJournalName("log.xml")), journalBytes);

  CrashJournal journal;
  RecordStore store("cdsFish", StoredEmptyStructure());
  openJournalled(store, journal);
  EXPECT_EQ(journal.Examine(store), JournalFinding::Offered);
  store.SetFileName("");
}
