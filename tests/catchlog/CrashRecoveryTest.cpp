/*
 * Tests the catch-log window's crash recovery. A child program runs a plan of changes and is
 * killed partway through, either after a change, inside a journal write or inside the save. A
 * fresh window then opens the same data folder, and scripted actions answer each box it shows.
 * Each test checks the questions and notices shown, the entries loaded, the saved bytes and the
 * names left in XmlData. Saved bytes are often compared with those of an uninterrupted run that
 * Uninterrupted builds and caches for each change count.
 */
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTest>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "app/FailureReport.h"
#include "catchlog/Utarnwick.h"
#include "controls/FailureBoundary.h"
#include "controls/QtText.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "storage/EntryLayout.h"
#include "storage/JournalFormat.h"
#include "tests/catchlog/session/JournalSession.h"
#include "tests/support/JournalName.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/TempFolder.h"

// Declared here so posix_spawn hands the child the test's own environment.
extern char** environ;

namespace {

// A data folder holding the session's catch log, as a fresh run finds it.
struct DataFolder {
  // XmlData is made first so the catch log can be written inside it.
  DataFolder() {
    mkdir(folder.Path("XmlData").c_str(), 0755);
    folder.Write("XmlData/log.xml", journal_session::InitialCatchLog());
  }
  TempFolder folder;
};

// Runs the child with its plan until it is killed; false when it ended any other way.
bool RunChildUntilKilled(const std::string& folder, std::vector<std::string> plan) {
  // The child's arguments are its executable, the data folder, then the plan's words. For example,
  // {"tear", "2", "12"} gives the child the folder followed by tear 2 12.
  std::vector<std::string> arguments{JOURNAL_SESSION_CHILD, folder};
  arguments.insert(arguments.end(), plan.begin(), plan.end());
  // argv points into the strings held by arguments, so arguments must outlive the spawn;
  // posix_spawn needs the closing null.
  std::vector<char*> argv;
  for (auto& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  // A failed spawn returns false without a test failure of its own; the callers' ASSERT_TRUE
  // reports it.
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // The child is polled with WNOHANG every 10 ms for up to 120 seconds rather than blocking, so a
  // child that never dies cannot hang the test.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limit) {
      // The stuck child is killed and then reaped with a blocking wait, so it does not outlive the
      // test.
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << "the child did not come to its end";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Only death by SIGKILL counts as the planned end. A child that exited normally reports its exit
  // code, and any other end reports -1.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The bytes an uninterrupted run that makes the first `changes` changes saves at its end.
const std::string& Uninterrupted(int changes) {
  // Each change count is built once per process and then reused. For example, Uninterrupted(2)
  // serves several tests but runs the window only once.
  static std::map<int, std::string> saved;
  if (!saved.contains(changes)) {
    DataFolder data;
    {
      // The window lives in its own block and is gone before the saved file is read.
      TfrmTarnwick window;
      window.FormCreate();
      window.UseExecutableFolder(data.folder.Path() + "/");
      // The answerer stays alive through FileOpenClick and every change, so each of their boxes
      // gets an answer.
      journal_session::Answerer answerer("log.xml");
      window.FileOpenClick();
      for (int change = 1; change <= changes; ++change)
        journal_session::MakeChange(window, change);
      // Closing the data set ends the run with its save; those bytes are what the crash tests
      // compare.
      window.cdsFish.Close();
    }
    saved[changes] = data.folder.Read("XmlData/log.xml");
  }
  // The returned reference stays valid because std::map entries do not move when others are added.
  return saved[changes];
}

// The texts of a box's labels, in the program's code page.
std::string ShownText(QWidget& box) {
  std::string shown;
  // Non-empty label texts are joined in findChildren order with no separator; a text FromQt cannot
  // convert shows as "?".
  for (const QLabel* label : box.findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) shown += FromQt(label->text()).value_or("?");
  }
  return shown;
}

// The action types the name into the dialog's fileNameEdit and presses Return. ASSERT_NE inside
// the lambda only returns from the lambda, after recording the failure.
ModalAnswer::Action TypeName(const std::string& name) {
  return [name](QWidget& dialog) {
    auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nameEdit, nullptr);
    QTest::keyClicks(nameEdit, QString::fromStdString(name));
    QTest::keyClick(nameEdit, Qt::Key_Return);
  };
}

// Builds the expected restore question for a count. For example, Question(3) puts " 3 " between
// the two fixed parts.
std::string Question(int changes) {
  return Cp932("前回、保存されずに終了した変更が ") + std::to_string(changes) +
         Cp932(" 件あります。\n復元しますか？");
}

class CrashRecoveryTest : public testing::Test {
 protected:
  // Failures are routed to ReportFailure, whose boxes the tests answer. The window is created,
  // pointed at the data folder and shown before each test body runs.
  CrashRecoveryTest() {
    failure_boundary::SetReporter(ReportFailure);
    window.FormCreate();
    window.UseExecutableFolder(data.folder.Path() + "/");
    window.show();
  }
  // The reporter is cleared and the working directory put back, so the next test starts from the
  // same place.
  ~CrashRecoveryTest() override {
    failure_boundary::SetReporter({});
    files::SetCurrentDirectory(startedIn_);
  }

  // "開く" with the data file's name; each following box is answered by its action.
  int Open(std::vector<ModalAnswer::Action> boxes) {
    // The open dialog's answer goes first. The return value counts only the boxes after it; for
    // example, the open dialog plus one question gives 1.
    boxes.insert(boxes.begin(), TypeName("log.xml"));
    ModalAnswer answer(std::move(boxes));
    window.FileOpen->trigger();
    return answer.Answered() - 1;
  }

  std::vector<std::string> DataNames() { return data.folder.Names("XmlData"); }

  // Declared before data and window, so it is read before either is built.
  const std::string startedIn_ = files::CurrentDirectory();
  DataFolder data;
  TfrmTarnwick window;
};

struct KillPoint {
  std::vector<std::string> plan;
  // A count of 0 means the open must ask nothing and leave the initial catch log as it was.
  int kept;  // the changes the journal must give back
};

// Killed after each change, inside journal writes and inside the save at the end: a record
// cut short is not replayed, one written whole is, flushed or not (a kill leaves the system's
// cache to the disk); a save's half-written temporary file goes at the next open.
const KillPoint kKillPoints[] = {
    {{"after", "1"}, 1},        {{"after", "2"}, 2},
    {{"after", "3"}, 3},        {{"after", "4"}, 4},
    {{"after", "5"}, 5},        {{"after", "6"}, 6},
    {{"after", "7"}, 7},        {{"tear", "1", "5"}, 0},  // inside the first record's head
    {{"tear", "1", "all"}, 1},  {{"tear", "2", "1"}, 1},
    {{"tear", "2", "12"}, 1},  // the record's head and nothing more
    {{"tear", "3", "half"}, 2}, {{"tear", "4", "all-but-one"}, 3},
    {{"tear", "7", "half"}, 6}, {{"save", "7"}, 7},  // the save's temporary file left half-written
};

TEST_F(CrashRecoveryTest, AfterAKillEveryReturnedChangeIsRestoredAndTheSaveMatchesAnUnbrokenRun) {
  // Each kill point gets its own data folder, and the trace names its plan, such as "tear 2 12".
  for (const KillPoint& point : kKillPoints) {
    SCOPED_TRACE(point.plan[0] + " " + point.plan[1] +
                 (point.plan.size() > 2 ? " " + point.plan[2] : ""));
    DataFolder crashed;
    ASSERT_TRUE(RunChildUntilKilled(crashed.folder.Path(), point.plan));
    TfrmTarnwick fresh;
    fresh.FormCreate();
    fresh.UseExecutableFolder(crashed.folder.Path() + "/");
    std::string question, caption;
    // The first action answers the open dialog. The second records the restore question's text and
    // title, then clicks yes.
    ModalAnswer answer({TypeName("log.xml"), [&](QWidget& box) {
                          question = ShownText(box);
                          caption = FromQt(box.windowTitle()).value_or("?");
                          ModalAnswer::Click(QStringLiteral("はい(Y)"))(box);
                        }});
    fresh.FileOpen->trigger();
    // With nothing kept, the open dialog is the only box; otherwise the question follows it,
    // naming the count kept.
    if (point.kept == 0) {
      EXPECT_EQ(answer.Answered(), 1);  // nothing to offer, nothing asked
    } else {
      EXPECT_EQ(answer.Answered(), 2);
      EXPECT_EQ(question, Question(point.kept));
      EXPECT_EQ(caption, Cp932("確認"));
    }
    fresh.cdsFish.Close();
    // A restore must save exactly what an uninterrupted run of the same number of changes saves.
    EXPECT_EQ(crashed.folder.Read("XmlData/log.xml"),
              point.kept == 0 ? journal_session::InitialCatchLog() : Uninterrupted(point.kept));
    // A saved run's journal stays until the next open finds its changes in the file.
    std::vector<std::string> left{"log.xml"};
    // The journal's name is listed before log.xml in the folder's names.
    if (point.kept != 0) left.insert(left.begin(), OwnJournalName("log.xml"));
    EXPECT_EQ(crashed.folder.Names("XmlData"), left);
    // Restored on each pass so the next kill point starts in the same directory.
    files::SetCurrentDirectory(startedIn_);
  }
}

// Two changes are left in the journal. The question is answered no, and the notice after it is
// recorded.
TEST_F(CrashRecoveryTest, DeclinedTheJournalIsKeptAsideAndNeverOfferedAgain) {
  ASSERT_TRUE(RunChildUntilKilled(data.folder.Path(), {"after", "2"}));
  std::string notice;
  EXPECT_EQ(Open({ModalAnswer::Click(QStringLiteral("いいえ(N)")),
                  [&](QWidget& box) {
                    notice = ShownText(box);
                    ModalAnswer::Key(Qt::Key_Return)(box);
                  }}),
            2);
  EXPECT_EQ(notice, Cp932("復元しなかった変更記録を ") +
                        data.folder.Path("XmlData/" + OwnJournalName("log.xml") + ".kept-1") +
                        Cp932(" に残しました。"));
  // Declining loads the file alone; its three entries are the initial catch log.
  EXPECT_EQ(window.cdsFish.EntryCount(), 3);
  window.cdsFish.Close();
  EXPECT_EQ(data.folder.Read("XmlData/log.xml"), journal_session::InitialCatchLog());
  EXPECT_EQ(DataNames(),
            (std::vector<std::string>{OwnJournalName("log.xml") + ".kept-1", "log.xml"}));

  // A second window on the same folder shows that the kept-aside journal is never offered: only
  // the open dialog appears.
  TfrmTarnwick again;
  again.FormCreate();
  again.UseExecutableFolder(data.folder.Path() + "/");
  QStringList listed;
  ModalAnswer answer([&](QWidget& dialog) {
    // The open dialog lists the data file alone: the journals are hidden names.
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; }, 3000));
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
      listed << list->model()->index(row, 0, list->rootIndex()).data().toString();
    TypeName("log.xml")(dialog);
  });
  again.FileOpen->trigger();
  EXPECT_EQ(answer.Answered(), 1);
  EXPECT_EQ(listed, QStringList{QStringLiteral("log.xml")});
  EXPECT_EQ(again.cdsFish.EntryCount(), 3);
}

TEST_F(CrashRecoveryTest, AJournalOfAFileChangedSinceIsMergedIntoItAndTheNoticeGivesTheCounts) {
  // Seven changes are journalled, then the file is rewritten under the run as another program
  // would.
  ASSERT_TRUE(RunChildUntilKilled(data.folder.Path(), {"after", "7"}));
  // Another program changed the entry the run deleted second, and added one.
  data.folder.Write("XmlData/log.xml",
                    CatchLogDocument("<ROW Date=\"20050612\" Weather=\"fine\" Name=\"ayu\" "
                                     "Memo=\"cold\" PicName=\"a.jpeg\"/>"
                                     "<ROW Date=\"20050613\" Weather=\"cloudy\" Name=\"iwana\"/>"
                                     "<ROW Date=\"20050614\" Name=\"koi\"/>"
                                     "<ROW Date=\"20050615\" Name=\"funa\"/>"));
  std::string question, notice;
  EXPECT_EQ(Open({[&](QWidget& box) {
                    question = ShownText(box);
                    ModalAnswer::Click(QStringLiteral("はい(Y)"))(box);
                  },
                  [&](QWidget& box) {
                    // Not a QMessageBox: the merge's notice comes in the information box, not the
                    // failure box.
                    EXPECT_EQ(qobject_cast<QMessageBox*>(&box), nullptr);
                    notice = ShownText(box);
                    ModalAnswer::Key(Qt::Key_Return)(box);
                  }}),
            2);
  EXPECT_EQ(question, Cp932("前回、保存されずに終了した変更が 7 件あります。\n"
                            "データファイルはその後, ほかのプログラムによって変更されています。\n"
                            "今の内容に反映して復元しますか？"));
  EXPECT_EQ(notice,
            Cp932("データファイル ") + data.folder.Path("XmlData/log.xml") +
                Cp932(" は, 前回の終了後にほかのプログラムによって変更されていました。\n"
                      "前回の変更のうち 4 件をその内容に反映して復元しました。\n"
                      "1 件は元のデータが変わっていたため, そのままでは反映できません"
                      "でした（更新は新しいデータとして追加し, 削除は行いませんでした）。"));
  // ayu deleted; iwana, changed there, kept; koi and funa as they were; the three adds.
  EXPECT_EQ(window.cdsFish.EntryCount(), 6);
  // After the merged save the journal stays beside the file, as in the first test.
  window.cdsFish.Close();
  EXPECT_EQ(DataNames(), (std::vector<std::string>{OwnJournalName("log.xml"), "log.xml"}));
  const std::string saved = data.folder.Read("XmlData/log.xml");
  // The saved file keeps the other program's change and the added entries, and no longer holds
  // ayu.
  for (const char* kept : {"cloudy", "funa", "yamame", "ugui", "nijimasu"})
    EXPECT_NE(saved.find(kept), std::string::npos) << kept;
  EXPECT_EQ(saved.find("ayu"), std::string::npos);
}

// A saved run's changes that a sync engine then lost (it put back the version the run opened)
// are offered back at the next open, with a question that says they may have been deleted
// elsewhere; made once, they are saved, and the open after that asks nothing.
TEST_F(CrashRecoveryTest, SavedChangesTheFileLostAreOfferedBackOnce) {
  {
    // A whole run of two changes that ends with its save, leaving no crash.
    TfrmTarnwick saving;
    saving.FormCreate();
    saving.UseExecutableFolder(data.folder.Path() + "/");
    journal_session::Answerer answerer("log.xml");
    saving.FileOpenClick();
    for (int change = 1; change <= 2; ++change)
      journal_session::MakeChange(saving, change);
    saving.cdsFish.Close();
  }
  EXPECT_EQ(data.folder.Read("XmlData/log.xml"), Uninterrupted(2));
  // The initial catch log is written under a hidden name and renamed over log.xml, so the file is
  // replaced in one step, as a sync engine would replace it.
  data.folder.Write("XmlData/.syncing", journal_session::InitialCatchLog());
  std::rename(data.folder.Path("XmlData/.syncing").c_str(),
              data.folder.Path("XmlData/log.xml").c_str());
  std::string question;
  // A single box, the question, follows the open dialog; clicking yes puts the two changes back.
  EXPECT_EQ(Open({[&](QWidget& box) {
              question = ShownText(box);
              ModalAnswer::Click(QStringLiteral("はい(Y)"))(box);
            }}),
            1);
  EXPECT_EQ(question, Cp932("前回保存した変更のうち 2 件が, 今のデータファイルにありません。\n"
                            "保存が終わらなかったか, ほかのコンピューターで削除されたか, "
                            "同期ソフトによって失われた可能性があります。\n"
                            "このデータファイルに戻しますか？"));
  window.cdsFish.Close();
  // After the changes are made again, the save matches the two-change uninterrupted run.
  EXPECT_EQ(data.folder.Read("XmlData/log.xml"), Uninterrupted(2));
  TfrmTarnwick again;
  again.FormCreate();
  again.UseExecutableFolder(data.folder.Path() + "/");
  // A third open asks nothing, and no journal is left in the folder.
  ModalAnswer answer({TypeName("log.xml")});
  again.FileOpen->trigger();
  EXPECT_EQ(answer.Answered(), 1);
  again.cdsFish.Close();
  EXPECT_EQ(DataNames(), std::vector<std::string>{"log.xml"});
}

TEST_F(CrashRecoveryTest, AJournalOfAFileRemovedSinceIsRestoredOntoAnEmptyCatchLog) {
  // Three changes are journalled, then the data file is deleted before the next open.
  ASSERT_TRUE(RunChildUntilKilled(data.folder.Path(), {"after", "3"}));
  std::remove(data.folder.Path("XmlData/log.xml").c_str());
  std::string question, notice;
  EXPECT_EQ(Open({[&](QWidget& box) {
                    question = ShownText(box);
                    ModalAnswer::Click(QStringLiteral("はい(Y)"))(box);
                  },
                  [&](QWidget& box) {
                    notice = ShownText(box);
                    ModalAnswer::Key(Qt::Key_Return)(box);
                  }}),
            2);
  EXPECT_EQ(question, Cp932("前回、保存されずに終了した変更が 3 件あります。\n"
                            "データファイルはその後, 削除されています。\n"
                            "空のデータファイルに復元しますか？"));
  // The two adds, and the update as a new entry: its entry is not there.
  EXPECT_EQ(notice,
            Cp932("データファイル ") + data.folder.Path("XmlData/log.xml") +
                Cp932(" は, 前回の終了後に削除されていました。\n"
                      "前回の変更のうち 2 件を空のデータファイルに反映して復元しました。\n"
                      "1 件は元のデータが変わっていたため, そのままでは反映できません"
                      "でした（更新は新しいデータとして追加し, 削除は行いませんでした）。"));
  // Three entries: the two adds plus the update, which is added as new because its entry is gone.
  EXPECT_EQ(window.cdsFish.EntryCount(), 3);
  window.cdsFish.Close();
  EXPECT_EQ(DataNames(), (std::vector<std::string>{OwnJournalName("log.xml"), "log.xml"}));
}

TEST_F(CrashRecoveryTest, AJournalThatHoldsNoRecordGoesWithoutABox) {
  // A journal with no bytes and one of 4096 zero bytes are both tried; neither holds a record.
  for (const std::string& bytes : {std::string(), std::string(4096, '\0')}) {
    data.folder.Write("XmlData/.log.xml.journal", bytes);
    TfrmTarnwick fresh;
    fresh.FormCreate();
    fresh.UseExecutableFolder(data.folder.Path() + "/");
    ModalAnswer answer({TypeName("log.xml")});
    fresh.FileOpen->trigger();
    EXPECT_EQ(answer.Answered(), 1);  // the open dialog alone
    EXPECT_EQ(fresh.cdsFish.EntryCount(), 3);
    fresh.cdsFish.Close();
    // The journal holding no record is gone after the close, leaving log.xml alone.
    EXPECT_EQ(DataNames(), std::vector<std::string>{"log.xml"});
    // Restored on each pass because each window's open may move the working directory.
    files::SetCurrentDirectory(startedIn_);
  }
}

// Reads the main text of a failure box; the tests only call this on boxes they expect to be
// QMessageBox instances.
std::string FailureBoxText(QWidget& box) {
  return FromQt(qobject_cast<QMessageBox*>(&box)->text()).value_or("?");
}

TEST_F(CrashRecoveryTest, ADamagedJournalOffersWhatCameBeforeTheDamageAndIsKeptWhole) {
  ASSERT_TRUE(RunChildUntilKilled(data.folder.Path(), {"after", "4"}));
  std::string damaged = data.folder.Read("XmlData/" + OwnJournalName("log.xml"));
  // The journal must hold exactly four records, one per change, before it is damaged.
  const auto starts = JournalRecordStarts(damaged);
  ASSERT_EQ(starts.size(), 4u);
  // Flipping this bit in the third record's length stops the replay there, so only the first two
  // records can be offered.
  damaged[starts[2] + 9] ^= 0x02;  // the third record's length; a whole fourth follows it
  data.folder.Write("XmlData/" + OwnJournalName("log.xml"), damaged);
  std::string question, notice;
  EXPECT_EQ(Open({[&](QWidget& box) {
                    question = ShownText(box);
                    ModalAnswer::Click(QStringLiteral("はい(Y)"))(box);
                  },
                  [&](QWidget& box) {
                    // An accepted restore is told in the information box, not the failure box.
                    EXPECT_EQ(qobject_cast<QMessageBox*>(&box), nullptr);
                    notice = ShownText(box);
                    ModalAnswer::Key(Qt::Key_Return)(box);
                  }}),
            2);
  const std::string journal = data.folder.Path("XmlData/" + OwnJournalName("log.xml"));
  EXPECT_EQ(question,
            Cp932("前回、保存されずに終了した変更のうち, 壊れていない 2 件を復元できます。"
                  "\n復元しますか？"));
  EXPECT_EQ(notice, Cp932("変更記録 ") + journal +
                        Cp932(" は途中が壊れていたため, 壊れる前の 2 件だけを復元し, 記録全体を ") +
                        journal + Cp932(".kept-1 に残しました。"));
  // The kept copy holds the damaged bytes unchanged, including the whole fourth record.
  EXPECT_EQ(data.folder.Read("XmlData/" + OwnJournalName("log.xml") + ".kept-1"), damaged);
  window.cdsFish.Close();
  // Only the two undamaged changes are saved, matching the two-change uninterrupted run.
  EXPECT_EQ(data.folder.Read("XmlData/log.xml"), Uninterrupted(2));
  EXPECT_EQ(DataNames(),
            (std::vector<std::string>{OwnJournalName("log.xml"),
                                      OwnJournalName("log.xml") + ".kept-1", "log.xml"}));
}

TEST_F(CrashRecoveryTest, AQuestionClosedWithoutAnAnswerLeavesTheJournalToBeAskedAgain) {
  ASSERT_TRUE(RunChildUntilKilled(data.folder.Path(), {"after", "2"}));
  const std::string before = data.folder.Read("XmlData/" + OwnJournalName("log.xml"));
  std::string notice;
  // Closing the question without a button is not a no: the journal is neither replayed nor set
  // aside. A notice follows it.
  EXPECT_EQ(Open({[](QWidget& box) { box.close(); },
                  [&](QWidget& box) {
                    notice = ShownText(box);
                    ModalAnswer::Key(Qt::Key_Return)(box);
                  }}),
            2);
  // The journal keeps its name, so this run can keep none, and says so.
  EXPECT_EQ(notice, Cp932("変更記録 ") + data.folder.Path("XmlData/" + OwnJournalName("log.xml")) +
                        Cp932(" を作成できません。\nこのデータファイルへの変更は, "
                              "ウィンドウを閉じて保存されるまで守られません。"));
  EXPECT_EQ(window.cdsFish.EntryCount(), 3);
  // A change is still made and saved, but the journal must stay byte for byte as it was.
  journal_session::Answerer yes("log.xml");
  journal_session::MakeChange(window, 1);
  window.cdsFish.Close();
  EXPECT_EQ(data.folder.Read("XmlData/" + OwnJournalName("log.xml")), before);
  // The journal and the data file are the only names left, since nothing was set aside.
  EXPECT_EQ(DataNames(), (std::vector<std::string>{OwnJournalName("log.xml"), "log.xml"}));
}

TEST_F(CrashRecoveryTest, WhenNoJournalCanBeKeptTheOpenSaysSoOnceAndGoesOn) {
  // An unreadable journal plus 1000 kept names already taken leave it nowhere to be moved to.
  data.folder.Write("XmlData/" + OwnJournalName("log.xml"), "not a journal");
  for (int n = 1; n <= 1000; ++n)
    data.folder.Write("XmlData/" + OwnJournalName("log.xml") + ".kept-" + std::to_string(n), "");
  std::string notice, failure;
  EXPECT_EQ(Open({[&](QWidget& box) {
                    notice = ShownText(box);
                    ModalAnswer::Key(Qt::Key_Return)(box);
                  },
                  [&](QWidget& box) {
                    failure = FailureBoxText(box);
                    ModalAnswer::Key(Qt::Key_Return)(box);
                  }}),
            2);
  const std::string journal = data.folder.Path("XmlData/" + OwnJournalName("log.xml"));
  EXPECT_EQ(notice, Cp932("変更記録 ") + journal +
                        Cp932(" を作成できません。\nこのデータファイルへの変更は, "
                              "ウィンドウを閉じて保存されるまで守られません。"));
  EXPECT_EQ(failure, Cp932("変更記録 ") + journal +
                         Cp932(" は読めないため, 使わずに元の名前のまま残しました"
                               "（別の名前に移せませんでした）."));
  // The run goes on: a change is saved at the end, and nothing more is said.
  journal_session::Answerer yes("log.xml");
  // The run still saves its change at the end and shows no further box.
  journal_session::MakeChange(window, 1);
  window.cdsFish.Close();
  EXPECT_NE(data.folder.Read("XmlData/log.xml"), journal_session::InitialCatchLog());
  // Names left: the unreadable journal, the 1000 kept names and log.xml, giving 1002.
  EXPECT_EQ(DataNames().size(), 1002u);
}

TEST_F(CrashRecoveryTest, AnotherUsersFileUnderTheJournalsNameIsKeptAsideUnopened) {
  data.folder.Write("XmlData/" + OwnJournalName("log.xml"), "not ours");
  // Handing the file to uid 65534 must succeed, so the test needs the right to give files away.
  ASSERT_EQ(chown(data.folder.Path("XmlData/" + OwnJournalName("log.xml")).c_str(), 65534, 65534),
            0);
  std::string failure;
  // The only box after the open dialog is the failure box; the file is set aside unopened.
  EXPECT_EQ(Open({[&](QWidget& box) {
              failure = FailureBoxText(box);
              ModalAnswer::Key(Qt::Key_Return)(box);
            }}),
            1);
  const std::string journal = data.folder.Path("XmlData/" + OwnJournalName("log.xml"));
  EXPECT_EQ(failure, Cp932("変更記録 ") + journal +
                         Cp932(" はほかのユーザーのものなので, 開かずに ") + journal +
                         Cp932(".kept-1 に残しました."));
  // The moved file keeps its bytes.
  EXPECT_EQ(data.folder.Read("XmlData/" + OwnJournalName("log.xml") + ".kept-1"), "not ours");
  struct stat status {};
  // A new journal is made under the usual name, owned by this process's effective uid and readable
  // and writable by it alone (mode 0600).
  ASSERT_EQ(stat(journal.c_str(), &status), 0);  // this run's own, made afresh
  EXPECT_EQ(status.st_uid, geteuid());
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

}  // namespace
