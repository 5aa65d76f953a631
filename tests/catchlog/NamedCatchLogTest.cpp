#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/FailureReport.h"
#include "app/FileArgument.h"
#include "app/Startup.h"
#include "catchlog/Utarnwick.h"
#include "controls/FailureBoundary.h"
#include "platform/FileSystem.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/JournalName.h"
#include "tests/support/KeyInput.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/TempFolder.h"

namespace {

const char* const kCatchLog =
    "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"20\"/></FIELDS><PARAMS/></METADATA>"
    "<ROWDATA><ROW Name=\"ayu\"/></ROWDATA></DATAPACKET>";

// Whether `path` shows up within the time a start under the sanitizers takes.
bool ShowsUp(const std::string& path) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < limit) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The real program started as a file manager or a terminal starts it, with a catch log on its
// command line: the catch log opens as 開く opens one, which makes its journal, and the run's
// end leaves it as it was.
TEST(NamedCatchLog, TheProgramOpensTheCatchLogItsCommandLineNames) {
  struct Case {
    const char* name;
    std::string file;                // in the folder
    std::vector<std::string> named;  // the arguments, run in the folder
  };
  const Case cases[] = {
      {"absolute", "log.xml", {"@/log.xml"}},
      {"relative to the current folder", "log.xml", {"log.xml"}},
      {"without a CP932 form", "釣果🎣 1.xml", {"@/釣果🎣 1.xml"}},
      {"after the end of options", "-log.xml", {"--", "-log.xml"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.Write(c.file, kCatchLog);
    std::vector<std::string> command = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder.Path(),
                                        TARNWICK_EXECUTABLE};
    for (std::string argument : c.named) {
      if (argument.starts_with('@')) argument = folder.Path() + argument.substr(1);
      command.push_back(argument);
    }
    ChildProcess tarnwick(command);
    ASSERT_TRUE(tarnwick.Started());
    EXPECT_TRUE(ShowsUp(folder.Path(OwnJournalName(c.file))));
    tarnwick.Signal(SIGTERM);
    const int status = tarnwick.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << tarnwick.ErrorOutput();
    EXPECT_EQ(folder.Read(c.file), kCatchLog);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{c.file});
  }
}

// A name with nothing under it, handed over as a file manager or a terminal hands one: the
// information box says so, once, and the empty catch log opens under that name. An existing
// catch log opens without a word, and so does a new name typed in the open dialog, which is new
// on purpose.
TEST(NamedCatchLog, ANameWithNothingUnderItIsSaidOnceBeforeTheEmptyCatchLogOpens) {
  failure_boundary::SetReporter(ReportFailure);
  const std::string startedIn = files::CurrentDirectory();
  TempFolder folder;
  mkdir(folder.Path("XmlData").c_str(), 0755);
  folder.Write("XmlData/log.xml", kCatchLog);
  const std::string missing = folder.Path("XmlData/nosuch.xml");
  const std::string notice = "データファイル " + missing +
                             " はありません。\nデータを追加すると, "
                             "この名前で新しいデータファイルを作ります。";
  struct Case {
    const char* what;
    std::string file;  // opened from the command line; empty: typed in the open dialog
    std::vector<std::string> said;
    int entries;
  };
  const Case cases[] = {
      {"a name with nothing under it", missing, {notice}, 0},
      {"an existing catch log", folder.Path("XmlData/log.xml"), {}, 1},
      {"a new name typed in the open dialog", "", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Windows windows = CreateWindows();
    TfrmTarnwick& window = *windows.catchLog;
    window.UseExecutableFolder(folder.Path() + "/");
    window.show();
    std::vector<std::string> said;
    const auto sayAndClose = [&](QWidget& box) {
      if (const auto* text = box.findChild<QLabel*>(QStringLiteral("Text")))
        said.push_back(text->text().toStdString());
      QTest::keyClick(box.windowHandle(), Qt::Key_Return);
    };
    if (c.file.empty()) {
      ModalAnswer dialog([&](QWidget&) {
        TypeText(*QApplication::focusWidget(), QStringLiteral("typed.xml"));
        QTest::keyClick(QApplication::activeModalWidget()->windowHandle(), Qt::Key_Return);
      });
      window.FileOpenClick();
      EXPECT_EQ(dialog.Answered(), 1);
    } else {
      ModalAnswer boxes(sayAndClose);
      OpenNamedCatchLog(window, FileArgument{c.file, {}});
      EXPECT_EQ(boxes.Answered(), static_cast<int>(c.said.size()));
    }
    EXPECT_EQ(said, c.said);
    EXPECT_EQ(window.cdsFish.EntryCount(), c.entries);
    EXPECT_FALSE(window.FileOpen->isEnabled());
    CloseDown(std::move(windows), false);
  }
  // Nothing was added, so nothing was made under the new names.
  EXPECT_FALSE(files::FileExists(missing));
  EXPECT_FALSE(files::FileExists(folder.Path("XmlData/typed.xml")));
  failure_boundary::SetReporter({});
  files::SetCurrentDirectory(startedIn);
}

}  // namespace
