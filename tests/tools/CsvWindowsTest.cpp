/*
 * Drives the CSV export and import windows the way a user would, through typed keys, clicks on
 * buttons and marks, and scripted answers to modal dialogs, over a catch log kept in a temporary
 * folder. The fixture seeds the log with two entries and sends every reported failure's message,
 * converted from CP932 to UTF-8, into `failures`, which the tests compare whole. Export tests
 * compare the written bytes with `csv::MakeCsv` of the same store and read the result caption.
 * Import tests write a file, read it into the preview grid, check its cells and summary, then add
 * rows and count the store's entries.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "controls/ByteLimitedEdit.h"
#include "controls/FailureBoundary.h"
#include "controls/Label.h"
#include "controls/QtText.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/JapaneseLocale.h"
#include "storage/CsvWriter.h"
#include "tests/storage/CatchLogFixture.h"
#include "tests/support/KeyInput.h"
#include "tests/support/ModalAnswer.h"
#include "tools/CatchLogAccess.h"
#include "tools/UcsvExport.h"
#include "tools/UcsvImport.h"

namespace {

// The catch log window as the tool windows see it, over a catch log in a folder of its own.
class FakeCatchLog : public CatchLogAccess {
 public:
  // The body runs after `store` has been built by its member initializer, so the store is opened
  // on `path` before any test touches it.
  explicit FakeCatchLog(const std::string& path) { OpenOn(store, path); }
  const RecordStore& CatchLog() const override { return store; }
  std::string PictureFolder() const override { return "/nonexistent/PicData/"; }
  void ShowEntry(int) override {}
  // Each entry's first seven texts become one row, in the same field order the fixture and the
  // export header use; the returned count is the number of entries given, not a count of what the
  // store kept.
  std::size_t AddEntries(const std::vector<EntryTexts>& entries) override {
    for (const auto& texts : entries)
      AddEntry(store, {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6]});
    return entries.size();
  }
  RecordStore store{"cdsFish", StoredEmptyStructure()};
};

class CsvWindowsTest : public testing::Test {
 protected:
  // The reporter captures `this`, so the destructor clears it again; otherwise failures in a later
  // test would reach a destroyed fixture.
  CsvWindowsTest() {
    failure_boundary::SetReporter(
        [this](const Failure& failure) { failures.push_back(*cp932::ToUtf8(failure.Message())); });
    // The first entry's memo holds a CRLF, a comma and quotes, so the CSV writer must quote and
    // escape it. The second entry's 2006/07/01 date is the only one inside the 2006 season range,
    // and it matches the import rows that the tests expect as duplicates.
    AddEntry(log.store, {"2005/06/12", Cp932("晴れ"), Cp932("鮎"), "21cm", Cp932("北岸"),
                         "two\r\nlines, \"quoted\"", "ayu.jpeg"});
    AddEntry(log.store, {"2006/07/01", "", Cp932("イワナ"), "", Cp932("奥只見"), "", ""});
  }
  ~CsvWindowsTest() override { failure_boundary::SetReporter({}); }

  static void TypeInto(ByteLimitedEdit& edit, const std::string& text) {
    edit.setFocus();
    // Select-all and Delete clear what the edit already holds, so the typed text replaces it
    // instead of being appended.
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    TypeText(edit, QString::fromStdString(text));
  }

  // A click on a radio button's or check box's mark, where the user aims.
  static void ClickMark(QAbstractButton& choice) {
    // The point, 8 px in from the left edge at half the height, is mapped to window coordinates
    // and sent to the native window, so Qt's own hit testing routes the click to the button.
    QWidget* window = choice.window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      choice.mapTo(window, QPoint(8, choice.height() / 2)));
  }

  // What the user does in the file dialog: types the name and presses Enter.
  static ModalAnswer::Action TypeName(const std::string& name) {
    // The action runs while the dialog is open. A failing ASSERT_NE returns only from this lambda,
    // and the test is still marked failed.
    return [name](QWidget& dialog) {
      auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(nameEdit, nullptr);
      QTest::keyClicks(nameEdit, QString::fromStdString(name));
      QTest::keyClick(nameEdit, Qt::Key_Return);
    };
  }

  std::string Caption(const Label& label) { return label.text().toStdString(); }

  TempFolder folder;
  // Declared after `folder`, so the folder exists before the catch log is opened inside it.
  FakeCatchLog log{folder.Path("log.xml")};
  std::vector<std::string> failures;
};

class ExportWindowTest : public CsvWindowsTest {
 protected:
  ExportWindowTest() {
    // Input is sent only after the window is active; otherwise key clicks could go to no window.
    window.Present();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  static DayRange Year(const char* first, const char* last) {
    return {japanese_locale::ParseShortDate(first), japanese_locale::ParseShortDate(last)};
  }
  // The range the season window shows, as the export asks for it.
  DayRange seasonRange = Year("2006/01/01", "2006/12/31");
  // The window calls this lambda to get the range, so a test that changes `seasonRange` after
  // opening changes what the next export uses and shows. The member is declared before `window`,
  // which reads it.
  TfrmCsvExport window{log, [this] { return seasonRange; }};
};

// First pass: the whole log in UTF-8, 2 entries. Second pass: Shift-JIS and the 2006 season, so
// only the 2006/07/01 row follows the header, with CRLF line ends, written beside log.xml.
TEST_F(ExportWindowTest, WritesTheChosenEncodingAndRange) {
  TypeInto(*window.edtFileName, folder.Path("out.csv"));
  ClickAsUser(*window.btnExport);
  EXPECT_EQ(folder.Read("out.csv"), csv::MakeCsv(log.store, csv::Encoding::Utf8).bytes);
  EXPECT_EQ(Caption(*window.lblResult), "2 件を書き出しました");

  TypeInto(*window.edtFileName, "season.csv");  // a bare name goes beside the catch log
  ClickMark(*window.rbShiftJis);
  ClickMark(*window.rbSeason);
  EXPECT_EQ(window.rbSeason->text().toStdString(), "集計の期間（2006/01/01～2006/12/31）");
  ClickAsUser(*window.btnExport);
  EXPECT_EQ(folder.Read("season.csv"),
            Cp932("日付,天候,名称,サイズ,場所,メモ,画像名\r\n2006/07/01,,イワナ,,奥只見,,\r\n"));
  EXPECT_TRUE(failures.empty());
}

TEST_F(ExportWindowTest, TheSeasonRangeIsTheOneShownAtTheMomentOfExport) {
  ClickMark(*window.rbSeason);
  TypeInto(*window.edtFileName, folder.Path("season.csv"));
  // 集計's range changes after the window opened: the export takes the new one, and says so.
  seasonRange = Year("2005/01/01", "2005/12/31");
  ClickAsUser(*window.btnExport);
  EXPECT_EQ(window.rbSeason->text().toStdString(), "集計の期間（2005/01/01～2005/12/31）");
  EXPECT_EQ(Caption(*window.lblResult), "1 件を書き出しました");
  EXPECT_NE(folder.Read("season.csv").find("鮎"), std::string::npos);

  // 集計 showing the whole log offers the whole log, not the ends of the calendar.
  seasonRange = {};
  TypeInto(*window.edtFileName, folder.Path("whole.csv"));
  ClickAsUser(*window.btnExport);
  EXPECT_EQ(window.rbSeason->text().toStdString(), "集計の期間（全期間）");
  EXPECT_EQ(Caption(*window.lblResult), "2 件を書き出しました");
  EXPECT_EQ(folder.Read("whole.csv"), csv::MakeCsv(log.store, csv::Encoding::Utf8).bytes);
  EXPECT_TRUE(failures.empty());
}

TEST_F(ExportWindowTest, TheFileDialogStartsBesideTheCatchLogAndLeavesTheCurrentFolder) {
  const std::string startedIn = files::CurrentDirectory();
  {
    // The answer's scope ends before the checks. `Answered() == 1` confirms that exactly one
    // dialog was handled.
    ModalAnswer answer(TypeName("picked"));
    ClickAsUser(*window.btnBrowse);
    EXPECT_EQ(answer.Answered(), 1);
  }
  // The bare name "picked" comes back with the catch log's folder and a .csv ending.
  EXPECT_EQ(window.edtFileName->Text(), folder.Path("picked.csv"));
  EXPECT_EQ(files::CurrentDirectory(), startedIn);
}

TEST_F(ExportWindowTest, AnExistingFileIsReplacedOnlyAfterYes) {
  folder.Write("out.csv", "kept");
  TypeInto(*window.edtFileName, folder.Path("out.csv"));
  {
    ModalAnswer answer(ModalAnswer::Click(QStringLiteral("No")));
    ClickAsUser(*window.btnExport);
    EXPECT_EQ(answer.Answered(), 1);
  }
  EXPECT_EQ(folder.Read("out.csv"), "kept");
  {
    ModalAnswer answer(ModalAnswer::Click(QStringLiteral("Yes")));
    ClickAsUser(*window.btnExport);
    EXPECT_EQ(answer.Answered(), 1);
  }
  EXPECT_EQ(folder.Read("out.csv"), csv::MakeCsv(log.store, csv::Encoding::Utf8).bytes);
}

TEST_F(ExportWindowTest, RefusesToWriteOverTheOpenCatchLogOrWithoutAName) {
  // Reopening writes the store to disk, so `before` holds the real file and any write over it
  // would show.
  log.store.Close();  // the catch log on disk
  log.store.Open();
  const std::string before = folder.Read("log.xml");
  // The first click has no name and the second names the open log. The failures must arrive in
  // that order.
  ClickAsUser(*window.btnExport);
  TypeInto(*window.edtFileName, folder.Path("log.xml"));
  ClickAsUser(*window.btnExport);
  EXPECT_EQ(failures,
            (std::vector<std::string>{"書き出すファイルの名前を入れてください",
                                      "開いている釣果データのファイルには書き出せません"}));
  EXPECT_EQ(folder.Read("log.xml"), before);
}

class ImportWindowTest : public CsvWindowsTest {
 protected:
  ImportWindowTest() {
    window.Present();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  void Read(const std::string& name, const std::string& bytes) {
    folder.Write(name, bytes);
    TypeInto(*window.edtFileName, folder.Path(name));
    ClickAsUser(*window.btnRead);
  }
  // As these tests read it, column 0 is the file line, column 1 the verdict, columns 2 to 8 the
  // entry fields in store order, and column 9 the notes.
  QString Cell(int row, int column) {
    return window.grdPreview->model()->index(row, column).data().toString();
  }
  TfrmCsvImport window{log};
};

TEST_F(ImportWindowTest, PreviewsEveryRowThenAddsTheFitOnesAndTellsTheCounts) {
  Read("in.csv",
       "名称,日付,メモ,場所\n"
       "ヤマメ,2007/05/05,\"朝\n夕\",\n"
       "鮎,2005/06/12,,\n"  // not the log's entry: its other values differ
       "イワナ,2006/07/01,,奥只見\n"
       "コイ,someday,,\n");
  ASSERT_EQ(window.grdPreview->model()->rowCount(), 4);
  EXPECT_EQ(Cell(0, 0).toStdString(), "2");
  EXPECT_EQ(Cell(0, 1).toStdString(), "追加");
  EXPECT_EQ(Cell(0, 7).toStdString(), "朝 夕");
  EXPECT_EQ(Cell(2, 1).toStdString(), "重複");
  EXPECT_EQ(Cell(3, 1).toStdString(), "問題");
  EXPECT_EQ(Cell(3, 9).toStdString(), "日付「someday」は日付ではありません");
  EXPECT_EQ(Caption(*window.lblSummary), "追加 2 行、既にある釣果と同じ 1 行、問題のある 1 行");
  EXPECT_EQ(window.pbRead->value(), 1000);

  ClickAsUser(*window.btnAdd);
  EXPECT_EQ(log.store.EntryCount(), 4);
  EXPECT_EQ(log.store.RowFieldText(2, 2), Cp932("ヤマメ"));
  EXPECT_EQ(log.store.RowFieldText(2, 5), Cp932("朝\r\n夕"));  // as the memo input parts lines
  EXPECT_EQ(Caption(*window.lblSummary), "2 件を追加しました。2 行は追加しませんでした");
  EXPECT_FALSE(window.btnAdd->isEnabled());
  EXPECT_EQ(window.grdPreview->model()->rowCount(), 0);
  EXPECT_TRUE(failures.empty());
}

// "2007-05-05 06:30" is stored as 2007/05/05, and the wave dash becomes the full-width tilde with
// a note. The emoji and the Hangul make row 2 a problem, so only one row is added, giving 3
// entries. 水温 matches no field and is listed as left out.
TEST_F(ImportWindowTest, ThePreviewShowsChangedAndRefusedValuesAndTheColumnsLeftOut) {
  Read("in.csv",
       "日付,名称,場所,水温\n"
       "2007-05-05 06:30,ヤマメ,霞ヶ浦〜北浦,18\n"
       "2007/05/06,🐟,한국,\n");
  ASSERT_EQ(window.grdPreview->model()->rowCount(), 2);
  EXPECT_EQ(Cell(0, 1).toStdString(), "追加");
  EXPECT_EQ(Cell(0, 6).toStdString(), "霞ヶ浦～北浦");
  EXPECT_EQ(Cell(0, 9).toStdString(), "場所の文字を Shift-JIS の同じ形の文字にしました");
  EXPECT_EQ(Cell(1, 1).toStdString(), "問題");
  EXPECT_EQ(Cell(1, 4).toStdString(), "🐟");
  EXPECT_EQ(Cell(1, 6).toStdString(), "한국");
  EXPECT_EQ(Cell(1, 9).toStdString(),
            "名称に Shift-JIS で書けない文字があります、場所に Shift-JIS で書けない文字があります");
  EXPECT_EQ(Caption(*window.lblLeftOut), "次の列は釣果にない列のため読み込みません: 「水温」。");
  ClickAsUser(*window.btnAdd);
  ASSERT_EQ(log.store.EntryCount(), 3);
  EXPECT_EQ(log.store.RowFieldText(2, 0), "2007/05/05");
  EXPECT_EQ(log.store.RowFieldText(2, 4), Cp932("霞ヶ浦～北浦"));
}

// Choosing a file in the dialog both fills the name and reads it, with no Read click.
TEST_F(ImportWindowTest, AFileChosenInTheDialogIsReadAtOnce) {
  folder.Write("season.csv", "日付,名称\r\n2007/01/01,ウグイ\r\n");
  {
    ModalAnswer answer(TypeName("season.csv"));
    ClickAsUser(*window.btnBrowse);
    EXPECT_EQ(answer.Answered(), 1);
  }
  EXPECT_EQ(window.edtFileName->Text(), folder.Path("season.csv"));
  EXPECT_EQ(window.grdPreview->model()->rowCount(), 1);
  EXPECT_TRUE(window.btnAdd->isEnabled());
}

TEST_F(ImportWindowTest, RowsAlreadyInTheLogAreAddedOnlyWhenAsked) {
  // The only row duplicates the second seeded entry, so Add stays off until the box is checked.
  Read("in.csv", "日付,名称,場所\r\n2006/07/01,イワナ,奥只見\r\n");
  EXPECT_FALSE(window.btnAdd->isEnabled());
  ClickMark(*window.cbAddDuplicates);
  ASSERT_TRUE(window.btnAdd->isEnabled());
  ClickAsUser(*window.btnAdd);
  EXPECT_EQ(log.store.EntryCount(), 3);
  EXPECT_EQ(Caption(*window.lblSummary), "1 件を追加しました。0 行は追加しませんでした");
}

TEST_F(ImportWindowTest, AFileThatIsNoCsvTextIsToldAndAddsNothing) {
  Read("good.csv", "日付\n2007/01/01\n");
  ASSERT_TRUE(window.btnAdd->isEnabled());
  Read("bad.csv", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
  EXPECT_EQ(failures,
            (std::vector<std::string>{"3 行目に NUL 文字があります。CSV ファイルではありません"}));
  EXPECT_EQ(window.grdPreview->model()->rowCount(), 0);
  EXPECT_FALSE(window.btnAdd->isEnabled());
  EXPECT_EQ(log.store.EntryCount(), 2);
}

}  // namespace
