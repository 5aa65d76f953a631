/*
 * Checks the main window's tool menu and the tools it opens. The fixture installs the failure
 * reporter, creates the XmlData and PicData folders, points the window at the temporary folder and
 * waits until the window is active. OpenLog then writes a three-entry catch log and opens it
 * through the file dialog. The tests cover the menu's place, its items and their enabling, the
 * find and season windows, and AddEntries: posting one entry at a time, stopping on a bad entry,
 * writing to the journal, obeying a stop signal and the progress window's 中止 button. They also
 * cover the non-modal CSV and photo windows.
 */
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <sys/stat.h>

#include <csignal>

#include <gtest/gtest.h>

#include "app/FailureReport.h"
#include "app/StopSignals.h"
#include "catchlog/Utarnwick.h"
#include "controls/ByteLimitedEdit.h"
#include "controls/DataGrid.h"
#include "controls/FailureBoundary.h"
#include "controls/QtText.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "platform/MessageText.h"
#include "storage/JournalFormat.h"
#include "tests/support/JournalName.h"
#include "tests/support/KeyInput.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/TempFolder.h"
#include "tools/UcsvExport.h"
#include "tools/UcsvImport.h"
#include "tools/UfindCatch.h"
#include "tools/UphotoImport.h"
#include "tools/Useason.h"

namespace {

// Three entries: only ayu names a picture, iwana is row 1 for the find test, and koi has empty
// texts; the adding tests count from these three entries.
const std::string kLog =
    "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"Date\" fieldtype=\"date\"/>"
    "<FIELD attrname=\"Weather\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "<FIELD attrname=\"Size\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "<FIELD attrname=\"Place\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "<FIELD attrname=\"Memo\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
    "<FIELD attrname=\"PicName\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "</FIELDS><PARAMS/></METADATA><ROWDATA>"
    "<ROW Date=\"20050612\" Weather=\"fine\" Name=\"ayu\" Size=\"21cm\" Place=\"north bank\" "
    "PicName=\"ayu.jpeg\"/>"
    "<ROW Date=\"20050613\" Weather=\"rain\" Name=\"iwana\" Size=\"28cm\" Place=\"pool\"/>"
    "<ROW Date=\"20050614\" Weather=\"\" Name=\"koi\" Size=\"\" Place=\"\"/>"
    "</ROWDATA></DATAPACKET>";

class ToolMenuTest : public testing::Test {
 protected:
  ToolMenuTest() {
    // Failures raised while the window runs are sent to ReportFailure; the destructor clears this
    // so later tests in the process do not inherit it.
    failure_boundary::SetReporter(ReportFailure);
    mkdir(folder.Path("XmlData").c_str(), 0755);
    mkdir(folder.Path("PicData").c_str(), 0755);
    window.FormCreate();
    // The trailing slash is passed along with the folder; the XmlData and PicData folders made
    // above must exist under it.
    window.UseExecutableFolder(folder.Path() + "/");
    window.show();
    window.activateWindow();
    // Key clicks in the tests go to the focused window, so setup waits until the window is active.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  ~ToolMenuTest() override {
    failure_boundary::SetReporter({});
    // The open dialog changes the process's current directory, so the directory is restored here
    // for the tests that follow.
    files::SetCurrentDirectory(startedIn_);  // the open dialog moves it into the test's folder
  }

  void OpenLog() {
    folder.Write("XmlData/log.xml", kLog);
    ModalAnswer answer([](QWidget& dialog) {
      // The ASSERT inside the lambda returns only from the lambda; the missing-dialog case still
      // shows through Answered() being checked by the caller.
      auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(nameEdit, nullptr);
      QTest::keyClicks(nameEdit, QStringLiteral("log.xml"));
      QTest::keyClick(nameEdit, Qt::Key_Return);
    });
    window.FileOpen->trigger();
    EXPECT_EQ(answer.Answered(), 1);
  }
  std::vector<bool> ToolItemsEnabled() {
    std::vector<bool> enabled;
    // Collects the enabled state of every item in the order the menu holds them, so the
    // comparisons below also check the count of 5.
    for (QAction* item : window.ToolMain->actions())
      enabled.push_back(item->isEnabled());
    return enabled;
  }

  // Declared before the folder and the window, and members are initialised in declaration order,
  // so the directory is captured before anything can change it.
  const std::string startedIn_ = files::CurrentDirectory();
  TempFolder folder;
  TfrmTarnwick window;
  // With no actions, this answer takes any modal box no test expects; it is the last member, so it
  // is destroyed first.
  ModalAnswer unexpected{std::vector<ModalAnswer::Action>{}};
};

}  // namespace

TEST_F(ToolMenuTest, AThirdMenuAfterThePictureMenuGreyedUntilALogIsOpen) {
  const QList<QAction*> bar = window.menuBar()->actions();
  // Exactly three top-level menus: the picture menu is second and the tool menu third.
  ASSERT_EQ(bar.size(), 3);
  EXPECT_EQ(bar[1], window.PicMain->menuAction());
  EXPECT_EQ(bar[2], window.ToolMain->menuAction());
  EXPECT_EQ(window.ToolMain->title(), QStringLiteral("ツール"));
  QStringList items;
  for (QAction* item : window.ToolMain->actions())
    items << item->text();
  EXPECT_EQ(items, (QStringList{QStringLiteral("検索…"), QStringLiteral("集計…"),
                                QStringLiteral("CSV 書き出し…"), QStringLiteral("CSV 読み込み…"),
                                QStringLiteral("写真から追加…")}));
  EXPECT_EQ(ToolItemsEnabled(), std::vector<bool>(5, false));
  // A greyed item does nothing, even when triggered from code.
  window.ToolFind->trigger();
  EXPECT_EQ(window.toolWindows.Find(), nullptr);

  OpenLog();
  EXPECT_EQ(ToolItemsEnabled(), std::vector<bool>(5, true));
}

TEST_F(ToolMenuTest, AFoundCatchIsShownInTheLogAsAGridClickShowsIt) {
  OpenLog();
  window.ToolFind->trigger();
  TfrmFindCatch* find = window.toolWindows.Find();
  ASSERT_NE(find, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(find));
  EXPECT_FALSE(find->isModal());
  // The upper-case text still finds iwana, so the test expects the search to ignore case; Return
  // makes the main window's current row 1.
  TypeText(*find->edtFindText, QStringLiteral("IWANA"));
  QTest::keyClick(find->edtFindText, Qt::Key_Return);
  EXPECT_EQ(window.cdsFish.CurrentRow(), 1);
  EXPECT_EQ(window.edtName->Text(), "iwana");
  EXPECT_EQ(window.edtPlace->Text(), "pool");
  EXPECT_EQ(window.DBGrid1->currentIndex().row(), 1);
  EXPECT_FALSE(window.PicUp->isEnabled());  // its picture is missing, as the notice says
  EXPECT_TRUE(window.btnEdit->isEnabled());

  // The same window comes back on the second choice.
  window.ToolFind->trigger();
  // A second trigger must return the very same window pointer, not a new one.
  EXPECT_EQ(window.toolWindows.Find(), find);
}

TEST_F(ToolMenuTest, TheSeasonWindowSumsUpTheOpenLog) {
  OpenLog();
  window.ToolSeason->trigger();
  TfrmSeason* season = window.toolWindows.Season();
  ASSERT_NE(season, nullptr);
  EXPECT_FALSE(season->isModal());
  // All three entries count, including koi with its empty texts.
  EXPECT_EQ(season->Summary().catches, 3);
}

TEST_F(ToolMenuTest, AddedEntriesArePostedAndAcceptedOneByOne) {
  OpenLog();
  // Seven texts per entry in field order; the memo's CR LF must be stored unchanged in column 5.
  window.AddEntries({{"2006/07/01", "fine", "yamame", "25cm", "riffle", "two\r\nlines", ""},
                     {"2006/07/02", "", "ugui", "", "", "", ""}});
  EXPECT_EQ(window.cdsFish.EntryCount(), 5);
  // 3 + 2 = 5 entries, and the change log stays at 0 because each added entry is accepted as soon
  // as it is posted.
  EXPECT_EQ(window.cdsFish.ChangeLogCount(), 0);
  EXPECT_EQ(window.cdsFish.RowFieldText(3, 5), "two\r\nlines");
  EXPECT_EQ(window.cdsFish.RowFieldText(4, 2), "ugui");

  // An entry that cannot be made stops the adding; those before it stay, none is half made.
  EXPECT_THROW(window.AddEntries({{"2006/07/03", "", "oikawa", "", "", "", ""},
                                  {"not a date", "", "kawamutsu", "", "", "", ""}}),
               Failure);
  // oikawa is added (5 + 1 = 6) before the bad date throws Failure, and the store returns to
  // Browsing with no pending insert.
  EXPECT_EQ(window.cdsFish.EntryCount(), 6);
  EXPECT_EQ(window.cdsFish.State(), StoreState::Browsing);
  EXPECT_EQ(window.cdsFish.RowFieldText(5, 2), "oikawa");
}

TEST_F(ToolMenuTest, AddedEntriesAreOnDiskInTheJournalWhenTheAddingReturns) {
  OpenLog();
  // More than one flush's worth, and not a multiple of it: the last records too.
  const std::vector<CatchLogAccess::EntryTexts> entries(300,
                                                        {"2006/07/01", "", "ugui", "", "", "", ""});
  EXPECT_EQ(window.AddEntries(entries), entries.size());
  // The journal sits beside the log in XmlData under the name OwnJournalName gives; once
  // AddEntries returns, it must already hold all 300 changes.
  const std::string journal = folder.Read("XmlData/" + OwnJournalName("log.xml"));
  EXPECT_EQ(ReadJournal(journal, window.cdsFish.Fields(), 3).changes, entries.size());
}

TEST_F(ToolMenuTest, AStopSignalEndsTheAddingWithWhatWasAdded) {
  OpenLog();
  // StopSignals is installed before raise, so the SIGTERM is held as a stop request and the
  // process keeps running; the pending stop makes AddEntries add nothing.
  StopSignals stopSignals;
  ASSERT_EQ(raise(SIGTERM), 0);
  EXPECT_EQ(window.AddEntries({{"2006/07/01", "", "ugui", "", "", "", ""}}), 0u);
  EXPECT_EQ(window.cdsFish.EntryCount(), 3);
}

TEST_F(ToolMenuTest, StopInTheProgressWindowEndsTheAddingWithWhatWasAddedJournalled) {
  OpenLog();
  // Far more than half a second's adding: the progress window comes, and 中止 ends it there.
  const std::vector<CatchLogAccess::EntryTexts> entries(300000,
                                                        {"2006/07/01", "", "ugui", "", "", "", ""});
  // Clicks the button labelled 中止 on the progress window; the count must then lie strictly between
  // 0 and 300000, and the store, the grid and the journal must all agree on it.
  ModalAnswer stop(ModalAnswer::Click(QStringLiteral("中止")));
  const std::size_t added = window.AddEntries(entries);
  EXPECT_EQ(stop.Answered(), 1);
  EXPECT_GT(added, 0u);
  EXPECT_LT(added, entries.size());
  EXPECT_EQ(window.cdsFish.EntryCount(), static_cast<int>(3 + added));
  // The grid shows every entry added.
  EXPECT_EQ(window.DBGrid1->model()->rowCount(), static_cast<int>(3 + added));
  const std::string journal = folder.Read("XmlData/" + OwnJournalName("log.xml"));
  EXPECT_EQ(ReadJournal(journal, window.cdsFish.Fields(), 3).changes, added);
}

TEST_F(ToolMenuTest, TheCsvItemsOpenTheirWindowsWithoutBlocking) {
  OpenLog();
  // kind is used only for its type: decltype gives the pointer type for dynamic_cast, and only a
  // visible top-level window that is not modal counts.
  const auto shown = [](auto* kind) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (dynamic_cast<decltype(kind)>(widget) && widget->isVisible() && !widget->isModal())
        return true;
    }
    return false;
  };
  window.ToolCsvExport->trigger();
  EXPECT_TRUE(shown(static_cast<TfrmCsvExport*>(nullptr)));
  window.ToolCsvImport->trigger();
  EXPECT_TRUE(shown(static_cast<TfrmCsvImport*>(nullptr)));
}

TEST_F(ToolMenuTest, PhotosBecomeJournalledEntriesNamingTheirCopiesInThePictureFolder) {
  OpenLog();
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(Qt::blue);
  // The source photo is written outside PicData, so the copy found there can only have come from
  // the import.
  ASSERT_TRUE(image.save(QString::fromStdString(folder.Path("IMG_0001.jpg")), "JPG"));
  window.ToolPhotoImport->trigger();
  TfrmPhotoImport* photos = window.toolWindows.PhotoImport();
  ASSERT_NE(photos, nullptr);
  EXPECT_TRUE(photos->isVisible());
  EXPECT_FALSE(photos->isModal());
  photos->ShowPhotosOf({folder.Path("IMG_0001.jpg")});
  // Polls every 10 ms for at most 3000 rounds, about 30 seconds, until the background work and the
  // preview are done.
  for (int waited = 0; (photos->Working() || photos->Previewing()) && waited < 3000; ++waited)
    QTest::qWait(10);
  ASSERT_TRUE(photos->btnAdd->isEnabled());
  ClickAsUser(*photos->btnAdd);
  for (int waited = 0; photos->Working() && waited < 3000; ++waited)
    QTest::qWait(10);
  ASSERT_EQ(window.cdsFish.EntryCount(), 4);
  // Column 6 is PicName in kLog's field order, and the file it names in PicData must equal the
  // source byte for byte.
  const std::string name = window.cdsFish.RowFieldText(3, 6).value_or("");
  EXPECT_EQ(folder.Read("PicData/" + name), folder.Read("IMG_0001.jpg"));
  const std::string journal = folder.Read("XmlData/" + OwnJournalName("log.xml"));
  EXPECT_EQ(ReadJournal(journal, window.cdsFish.Fields(), 3).changes, 1u);
}
