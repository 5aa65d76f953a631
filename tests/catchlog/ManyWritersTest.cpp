/*
 * Checks what the program does when something else writes the catch log during a run. One test
 * starts copies of the program as child processes on the same folder: the second copy is refused
 * with a box and leaves the file alone, the first's entry is saved when it ends, and a third copy
 * opens the file afterwards. The fixture runs the windows in this process: 開く on log.xml, one
 * entry named "own" added, `meanwhile` acting as another program, then the end of the run with the
 * text of any box read. Its tests cover a file renamed over the catch log, which is merged, and a
 * symbolic link, written through only when left alone.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "catchlog/Utarnwick.h"
#include "controls/ByteLimitedEdit.h"
#include "controls/QtText.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "tests/catchlog/session/JournalSession.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/JournalName.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/TempFolder.h"

namespace {

// The lines a copy of the program prints up to "ready".
std::vector<std::string> LinesUntilReady(ChildProcess& child) {
  std::vector<std::string> lines;
  // The first empty line stops the reading and counts as the copy never becoming ready.
  for (std::string line = child.ReadLine(); !line.empty(); line = child.ReadLine()) {
    if (line == "ready") return lines;
    lines.push_back(line);
  }
  ADD_FAILURE() << "the copy never became ready";
  return lines;
}

int EndOf(ChildProcess& child) {
  // Each copy is expected to end on SIGTERM with exit status 0, as the callers check.
  child.Signal(SIGTERM);
  return child.Wait();
}

TEST(ManyWriters, ASecondCopyOpeningTheSameCatchLogIsRefusedAndTheFirstGoesOn) {
  TempFolder folder;
  mkdir(folder.Path("XmlData").c_str(), 0755);
  folder.Write("XmlData/log.xml", journal_session::InitialCatchLog());
  // The first copy adds "iwana" and prints "added" before "ready".
  ChildProcess first({TWO_COPIES_CHILD, folder.Path(), "iwana"});
  ASSERT_TRUE(first.Started());
  EXPECT_EQ(LinesUntilReady(first), std::vector<std::string>{"added"});

  ChildProcess second({TWO_COPIES_CHILD, folder.Path(), "yamame"});
  ASSERT_TRUE(second.Started());
  // The refused copy prints the box's text, then "refused".
  EXPECT_EQ(LinesUntilReady(second),
            (std::vector<std::string>{"box: データファイル " + folder.Path("XmlData/log.xml") +
                                          " は別のウィンドウで開かれています.",
                                      "refused"}));
  const int secondEnd = EndOf(second);
  EXPECT_TRUE(WIFEXITED(secondEnd) && WEXITSTATUS(secondEnd) == 0) << secondEnd;
  // The first copy is still running, so its entry is not in the file yet.
  EXPECT_EQ(folder.Read("XmlData/log.xml"), journal_session::InitialCatchLog());

  const int firstEnd = EndOf(first);
  EXPECT_TRUE(WIFEXITED(firstEnd) && WEXITSTATUS(firstEnd) == 0) << firstEnd;
  const std::string saved = folder.Read("XmlData/log.xml");
  EXPECT_NE(saved.find("Name=\"iwana\""), std::string::npos) << saved;
  EXPECT_EQ(saved.find("yamame"), std::string::npos) << saved;
  // Only log.xml and the journal OwnJournalName gives are left; the refused copy made nothing.
  EXPECT_EQ(folder.Names("XmlData"),
            (std::vector<std::string>{OwnJournalName("log.xml"), "log.xml"}));

  // Once the first copy has ended, the catch log opens again.
  ChildProcess third({TWO_COPIES_CHILD, folder.Path(), "ugui"});
  EXPECT_EQ(LinesUntilReady(third), std::vector<std::string>{"added"});
  EXPECT_EQ(WEXITSTATUS(EndOf(third)), 0);
  EXPECT_NE(folder.Read("XmlData/log.xml").find("Name=\"ugui\""), std::string::npos);
}

// Joins the text of every non-empty label in the box; a text FromQt cannot convert shows as "?".
std::string ShownText(QWidget& box) {
  std::string shown;
  for (const QLabel* label : box.findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) shown += FromQt(label->text()).value_or("?");
  }
  return shown;
}

// The second sentence only when some change could not be made as it was made.
std::string Notice(const std::string& path, int merged, int notApplied) {
  // The path is added as it stands, unconverted; e.g. Notice(path, 1, 0) is only the first two
  // sentences.
  std::string notice =
      Cp932("データファイル ") + path +
      Cp932(" は, 開いている間にほかのプログラムによって変更されていました。\n今回の変更のうち ") +
      std::to_string(merged) + Cp932(" 件をその内容に反映して保存しました。");
  // With notApplied 0 the closing sentence about changes that could not be applied is left out.
  if (notApplied == 0) return notice;
  return notice + "\n" + std::to_string(notApplied) +
         Cp932(
             " 件は元のデータが変わっていたため, そのままでは反映できませんでした"
             "（更新は新しいデータとして追加し, 削除は行いませんでした）。");
}

// A run through the windows as the user makes it: "開く" on XmlData/log.xml, one entry added
// with the buttons; then `meanwhile` does what another program does; then the end of the run,
// whose information box (if any) is read.
class ManyWritersWindow : public testing::Test {
 protected:
  ManyWritersWindow() { mkdir(folder.Path("XmlData").c_str(), 0755); }
  ~ManyWritersWindow() override { files::SetCurrentDirectory(startedIn_); }

  void Run(const std::function<void()>& meanwhile, int exitCode = 0) {
    Windows windows = CreateWindows();
    TfrmTarnwick& window = *windows.catchLog;
    window.UseExecutableFolder(folder.Path() + "/");
    window.show();
    {
      // The dialog is answered by typing the name into its fileNameEdit field and pressing Return
      // there.
      ModalAnswer open([](QWidget& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QTest::keyClicks(name, QStringLiteral("log.xml"));
        QTest::keyClick(name, Qt::Key_Return);
      });
      window.FileOpen->trigger();
      ASSERT_EQ(open.Answered(), 1);
    }
    ClickAsUser(*window.btnNew);
    QTest::keyClicks(window.edtName, QStringLiteral("own"));
    ClickAsUser(*window.btnAdd);
    meanwhile();
    // Every box at the end has its text kept in `notice` and is closed by Return; `boxes` counts
    // them.
    ModalAnswer end([&](QWidget& box) {
      notice = ShownText(box);
      ModalAnswer::Key(Qt::Key_Return)(box);
    });
    // Closing down returns the exit code, 0 for a clean end unless a test expects otherwise.
    EXPECT_EQ(CloseDown(std::move(windows)), exitCode);
    boxes = end.Answered();
  }

  // Each character is one name, so "AB" gives rows A and B, all on the same date.
  static std::string Rows(const std::string& names) {
    std::string rows;
    for (const char name : names)
      rows += std::string("<ROW Date=\"20050612\" Name=\"") + name + "\"/>";
    return CatchLogDocument(rows);
  }

  const std::string startedIn_ = files::CurrentDirectory();
  TempFolder folder;
  std::string notice;
  int boxes = 0;
};

TEST_F(ManyWritersWindow, ASyncToolsCopyRenamedOverTheCatchLogIsMergedNotOverwritten) {
  folder.Write("XmlData/log.xml", Rows("AB"));
  Run([&] {
    // A hidden copy with one more row, S, is written and renamed over log.xml, as a sync tool
    // does.
    folder.Write("XmlData/.log.xml.sync", Rows("ABS"));
    std::rename(folder.Path("XmlData/.log.xml.sync").c_str(),
                folder.Path("XmlData/log.xml").c_str());
  });
  const std::string saved = folder.Read("XmlData/log.xml");
  for (const char* name : {"\"A\"", "\"B\"", "\"S\"", "\"own\""})
    EXPECT_NE(saved.find(std::string("Name=") + name), std::string::npos) << name;
  // The other program's S comes before "own": this run's entry goes after the contents it found.
  EXPECT_LT(saved.find("Name=\"S\""), saved.find("Name=\"own\""));
  // One box says one change of this run was merged and none was left out.
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(notice, Notice(folder.Path("XmlData/log.xml"), 1, 0));
  EXPECT_EQ(folder.Names("XmlData"),
            (std::vector<std::string>{OwnJournalName("log.xml"), "log.xml"}));
}

TEST_F(ManyWritersWindow, ALinkReplacedDuringTheRunIsNeverWrittenThrough) {
  mkdir(folder.Path("Elsewhere").c_str(), 0755);
  folder.Write("Elsewhere/opened.xml", Rows("AB"));
  folder.Write("Elsewhere/other.xml", Rows("XY"));
  // log.xml is a relative link to a file outside XmlData.
  ASSERT_EQ(symlink("../Elsewhere/opened.xml", folder.Path("XmlData/log.xml").c_str()), 0);
  Run(
      [&] {
        // The link is replaced by one naming another file, and the run is expected to end with
        // exit code 1.
        std::remove(folder.Path("XmlData/log.xml").c_str());
        ASSERT_EQ(symlink("../Elsewhere/other.xml", folder.Path("XmlData/log.xml").c_str()), 0);
      },
      1);
  // Neither the file opened nor what the new link names is written; the link stays a link,
  // and the box says the save was refused and where this run's catch log went.
  EXPECT_EQ(folder.Read("Elsewhere/other.xml"), Rows("XY"));
  EXPECT_EQ(folder.Read("Elsewhere/opened.xml"), Rows("AB"));
  struct stat status;
  ASSERT_EQ(lstat(folder.Path("XmlData/log.xml").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  // The journal stays too: the change was not saved.
  const std::vector<std::string> names = folder.Names("XmlData");
  // The journal, a rescue copy starting "log.rescue-", and the link.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], OwnJournalName("log.xml"));
  ASSERT_TRUE(names[1].starts_with("log.rescue-")) << names[1];
  const std::string rescue = folder.Path("XmlData/" + names[1]);
  // The rescue copy holds this run's entry, and the box names its path.
  EXPECT_NE(folder.Read("XmlData/" + names[1]).find("Name=\"own\""), std::string::npos);
  EXPECT_NE(notice.find(Cp932(" はほかのプログラムによってリンクに置き換えられていたため, "
                              "上書きしませんでした")),
            std::string::npos)
      << notice;
  EXPECT_NE(notice.find(rescue), std::string::npos) << notice;
}

// A link left unchanged is saved into the file it names, with no box, and stays a link.
TEST_F(ManyWritersWindow, ALinkedCatchLogLeftAloneIsSavedIntoItsTargetWithoutABox) {
  mkdir(folder.Path("Elsewhere").c_str(), 0755);
  folder.Write("Elsewhere/opened.xml", Rows("AB"));
  ASSERT_EQ(symlink("../Elsewhere/opened.xml", folder.Path("XmlData/log.xml").c_str()), 0);
  Run([] {});
  EXPECT_NE(folder.Read("Elsewhere/opened.xml").find("Name=\"own\""), std::string::npos);
  EXPECT_EQ(boxes, 0);
  struct stat status;
  ASSERT_EQ(lstat(folder.Path("XmlData/log.xml").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
}

}  // namespace
