/*
 * Drives the main catch-log window as a user would, with real clicks on the New, Add, Esc, Edit,
 * OK and Del buttons, clicks on grid cells, and the file dialog answered through ModalAnswer.
 * Documents are built from Metadata plus row strings. The fixture creates ayu.jpeg in PicData so
 * that kAyu's picture exists while kIwana's does not. Nothing is saved until cdsFish.Close(), so
 * most tests close the store and compare the file byte for byte. Other tests check the
 * button-enabling table, date typing, the dialog's folder and filter, failure boxes for unreadable
 * entries, the picture panel, scrolling and the status strip.
 */
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/FailureReport.h"
#include "catchlog/Utarnwick.h"
#include "controls/ByteLimitedEdit.h"
#include "controls/DataGrid.h"
#include "controls/DatePicker.h"
#include "controls/FailureBoundary.h"
#include "controls/MemoEdit.h"
#include "controls/Panel.h"
#include "controls/QtText.h"
#include "pictures/PictureControl.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/MessageText.h"
#include "storage/BinaryPacket.h"
#include "tests/support/KeyInput.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/TempFolder.h"

namespace {

// By default the last field is PicName; passing an empty string gives a catch log without PicName,
// which one test uses to make an add fail at its last field.
std::string Metadata(
    const char* lastField = "<FIELD attrname=\"PicName\" fieldtype=\"string\" WIDTH=\"20\"/>") {
  return std::string(
             "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET "
             "Version=\"2.0\"><METADATA><FIELDS>") +
         "<FIELD attrname=\"Date\" fieldtype=\"date\"/>"
         "<FIELD attrname=\"Weather\" fieldtype=\"string\" WIDTH=\"20\"/>"
         "<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"20\"/>"
         "<FIELD attrname=\"Size\" fieldtype=\"string\" WIDTH=\"20\"/>"
         "<FIELD attrname=\"Place\" fieldtype=\"string\" WIDTH=\"20\"/>"
         "<FIELD attrname=\"Memo\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>" +
         lastField + "</FIELDS><PARAMS/></METADATA><ROWDATA>";
}

std::string Document(const std::string& rows) {
  return Metadata() + rows + "</ROWDATA></DATAPACKET>";
}

// kAyu's picture exists once the fixture has run, kIwana names a picture never created, and kKoi
// has empty texts and an empty PicName.
const std::string kAyu =
    "<ROW Date=\"20050612\" Weather=\"fine\" Name=\"ayu\" Size=\"21cm\" Place=\"north bank\" "
    "Memo=\"cold\" PicName=\"ayu.jpeg\"/>";
const std::string kIwana =
    "<ROW Date=\"20050613\" Weather=\"rain\" Name=\"iwana\" Size=\"28cm\" Place=\"pool\" "
    "PicName=\"missing.jpeg\"/>";
const std::string kKoi =
    "<ROW Date=\"20050614\" Weather=\"\" Name=\"koi\" Size=\"\" Place=\"\" PicName=\"\"/>";

using Buttons = std::array<int, 6>;

class WorkflowTest : public testing::Test {
 protected:
  WorkflowTest() {
    failure_boundary::SetReporter(ReportFailure);
    mkdir(folder.Path("XmlData").c_str(), 0755);
    mkdir(folder.Path("PicData").c_str(), 0755);
    // The image is saved before the window is made, so the first click on ayu finds a real JPEG.
    QImage(100, 50, QImage::Format_RGB32)
        .save(QString::fromStdString(folder.Path("PicData/ayu.jpeg")), "JPEG");
    window.FormCreate();
    window.UseExecutableFolder(folder.Path() + "/");
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  ~WorkflowTest() override {
    failure_boundary::SetReporter({});
    files::SetCurrentDirectory(startedIn_);  // the open dialog moves it into the test's folder
  }

  // What the user does in the open dialog: types the name and presses Enter.
  static ModalAnswer::Action TypeName(const std::string& name) {
    // name is captured by value because the action runs later, after TypeName has returned.
    return [name](QWidget& dialog) {
      auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(nameEdit, nullptr);
      QTest::keyClicks(nameEdit, QString::fromStdString(name));
      QTest::keyClick(nameEdit, Qt::Key_Return);
    };
  }
  // Reads the failure box's text into `text` and closes it.
  static ModalAnswer::Action ReadFailureBox(std::string& text) {
    // text is captured by reference, so the caller's string must outlive the ModalAnswer; a text
    // that cannot be converted is stored as "?".
    return [&text](QWidget& box) {
      text = FromQt(qobject_cast<QMessageBox*>(&box)->text()).value_or("?");
      ModalAnswer::Key(Qt::Key_Return)(box);
    };
  }

  // "開く", the name typed into the dialog, Enter.
  void OpenThroughDialog(const std::string& name) {
    ModalAnswer answer(TypeName(name));
    window.FileOpen->trigger();
    EXPECT_EQ(answer.Answered(), 1);
  }
  void OpenFixture(const std::string& document, const std::string& name = "log.xml") {
    folder.Write("XmlData/" + name, document);
    OpenThroughDialog(name);
  }

  Buttons ButtonStates() {
    const QPushButton* buttons[] = {window.btnNew,  window.btnAdd, window.btnEsc,
                                    window.btnEdit, window.btnOK,  window.btnDel};
    Buttons states{};
    for (std::size_t i = 0; i < 6; ++i)
      states[i] = buttons[i]->isEnabled() ? 1 : 0;
    return states;
  }
  // The name edit stands in for all the inputs, which the button table expects to be enabled or
  // disabled together.
  bool InputsEnabled() { return window.edtName->isEnabled(); }

  void Click(QWidget* button) { ClickAsUser(*button); }
  // Column 2 is the Name column; the click lands at the centre of the cell's rectangle in viewport
  // coordinates, as a user's would.
  void ClickCell(int row, int column = 2) {
    QTest::mouseClick(
        window.DBGrid1->viewport(), Qt::LeftButton, {},
        window.DBGrid1->visualRect(window.DBGrid1->model()->index(row, column)).center());
  }
  std::string FailureBoxTextOf(std::function<void()> action) {
    // The placeholder stays when no box appears, so a missing failure shows up as a mismatch in
    // the caller's comparison.
    std::string text = "(no failure box)";
    ModalAnswer answer(ReadFailureBox(text));
    action();
    return text;
  }
  std::string LogFile() { return folder.Read("XmlData/log.xml"); }

  const std::string startedIn_ = files::CurrentDirectory();
  TempFolder folder;
  TfrmTarnwick window;
  // A box nobody expected fails the test and is closed, rather than waiting for ever.
  ModalAnswer unexpected{std::vector<ModalAnswer::Action>{}};
};

}  // namespace

TEST_F(WorkflowTest, TheButtonsFollowTheirTable) {
  OpenFixture(Document(kAyu + kIwana));
  struct Step {
    const char* what;
    std::function<void()> act;
    Buttons buttons;
    bool inputs;
  };
  // Each step acts and then checks the six buttons and the inputs; the two delete steps scope a
  // ModalAnswer inside the lambda that answers the confirmation with N or Y.
  const Step steps[] = {
      {"opened", [] {}, {1, 0, 0, 1, 0, 1}, false},
      {"cell click", [&] { ClickCell(1); }, {1, 0, 0, 1, 0, 1}, false},
      {"new", [&] { Click(window.btnNew); }, {0, 1, 1, 0, 0, 0}, true},
      {"add", [&] { Click(window.btnAdd); }, {1, 0, 0, 1, 0, 1}, false},
      {"edit", [&] { Click(window.btnEdit); }, {0, 0, 1, 0, 1, 0}, true},
      {"a click while editing", [&] { ClickCell(0); }, {1, 0, 0, 1, 0, 1}, true},
      {"edit again", [&] { Click(window.btnEdit); }, {0, 0, 1, 0, 1, 0}, true},
      {"OK", [&] { Click(window.btnOK); }, {1, 0, 0, 1, 0, 1}, false},
      {"edit, to cancel", [&] { Click(window.btnEdit); }, {0, 0, 1, 0, 1, 0}, true},
      {"Esc", [&] { Click(window.btnEsc); }, {1, 0, 1, 1, 0, 1}, false},
      {"Esc again", [&] { Click(window.btnEsc); }, {1, 0, 1, 1, 0, 1}, false},
      {"delete, No",
       [&] {
         ModalAnswer no(ModalAnswer::Key(Qt::Key_N));
         Click(window.btnDel);
       },
       {1, 0, 1, 1, 0, 1},
       false},
      {"delete, Yes",
       [&] {
         ModalAnswer yes(ModalAnswer::Key(Qt::Key_Y));
         Click(window.btnDel);
       },
       {1, 0, 0, 0, 0, 0},
       false},
      {"new after delete", [&] { Click(window.btnNew); }, {0, 1, 1, 0, 0, 0}, true},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(ButtonStates(), step.buttons) << step.what;
    EXPECT_EQ(InputsEnabled(), step.inputs) << step.what;
  }
  // With a file open, the open item must be disabled and the close item enabled.
  EXPECT_FALSE(window.FileOpen->isEnabled());
  EXPECT_TRUE(window.FileClose->isEnabled());
}

// The session edits ayu's size, adds a new entry, deletes iwana and discards a typed "!", so the
// expected file holds ayu and the new entry only.
TEST_F(WorkflowTest, AFullSessionEndsInTheFileTheWriterMustGive) {
  OpenFixture(Document(kAyu + kIwana));
  ClickCell(1);
  EXPECT_EQ(window.edtName->Text(), "iwana");
  Click(window.btnNew);
  window.datePicker->SetDayNumber(732109 + 30);  // 2005/07/12
  TypeText(*window.edtWeather, QString::fromUtf8("晴れ"));
  TypeText(*window.edtName, QString::fromUtf8("鮎"));
  TypeText(*window.mmMemo, QStringLiteral("two"));
  // Return in the memo starts a new line, which the file stores as CR LF character references,
  // while &, < and > are escaped.
  QTest::keyClick(window.mmMemo, Qt::Key_Return);
  TypeText(*window.mmMemo, QStringLiteral("lines & <more>"));
  Click(window.btnAdd);
  ClickCell(0);
  Click(window.btnEdit);
  QTest::keyClick(window.edtSize, Qt::Key_End);
  TypeText(*window.edtSize, QStringLiteral("+1"));
  Click(window.btnOK);
  ClickCell(1);
  {
    ModalAnswer yes(ModalAnswer::Key(Qt::Key_Return));
    Click(window.btnDel);
  }
  ClickCell(0);
  Click(window.btnEdit);
  TypeText(*window.edtPlace, QStringLiteral("!"));
  Click(window.btnEsc);  // discards the typing
  window.close();
  // The store is closed explicitly because saving happens only there; window.close() alone writes
  // nothing.
  window.cdsFish.Close();  // what the end of the run does
  EXPECT_EQ(LogFile(),
            Document("<ROW Date=\"20050612\" Weather=\"fine\" Name=\"ayu\" Size=\"21cm+1\" "
                     "Place=\"north bank\" Memo=\"cold\" PicName=\"ayu.jpeg\"/>"
                     "<ROW Date=\"20050712\" Weather=\"" +
                     Cp932("晴れ") + "\" Name=\"" + Cp932("鮎") +
                     "\" Size=\"\" Place=\"\" Memo=\"two&#013;&#010;lines &amp; &lt;more&gt;\" "
                     "PicName=\"\"/>"));
}

TEST_F(WorkflowTest, ADateTypedTheUsualWayIsTheDateStored) {
  struct Case {
    const char* keys;  // ">" and "<" are Right and Left
    const char* stored;
  };
  const Case cases[] = {
      {"2005>07>09", "2005/07/09"},
      {"2005/7/9", "2005/07/09"},
      {"1999>12>31", "1999/12/31"},
      // A year still being typed when "追加" is clicked counts as typed.
      {">12>31<<05", "2005/12/31"},
  };
  OpenFixture(Document(kAyu));
  // kAyu takes row 0 and each add appends, so the cases' dates land in rows 1 to 4.
  int row = 1;
  for (const Case& c : cases) {
    Click(window.btnNew);
    for (const QChar key : QString::fromUtf8(c.keys)) {
      QWidget* focused = QApplication::focusWidget();
      // After New, the focus must be on the date picker, or the typed keys would go elsewhere.
      ASSERT_EQ(focused, window.datePicker) << c.keys;
      if (key == QLatin1Char('>') || key == QLatin1Char('<')) {
        QTest::keyClick(focused, key == QLatin1Char('>') ? Qt::Key_Right : Qt::Key_Left);
      } else {
        TypeText(*focused, QString(key));
      }
    }
    Click(window.btnAdd);
    const QModelIndex date = window.DBGrid1->model()->index(row++, 0);
    EXPECT_EQ(date.data().toString().toStdString(), c.stored) << c.keys;
  }
}

TEST_F(WorkflowTest, TheDialogStartsInTheDataFolderAndLeavesTheCurrentDirectoryThere) {
  QString started, filters;
  // Reads the dialog's starting folder and name filters, then answers it as the user would.
  ModalAnswer answer([&](QWidget& dialog) {
    auto& files = static_cast<QFileDialog&>(dialog);
    started = files.directory().absolutePath();
    filters = files.nameFilters().join(QStringLiteral(";"));
    TypeName("log.xml")(dialog);
  });
  window.FileOpen->trigger();
  EXPECT_EQ(started.toStdString(), folder.Path("XmlData"));
  EXPECT_EQ(filters, QString::fromUtf8("XMLデータ（*.xml） (*.xml)"));
  // The current directory is left in XmlData; the fixture's destructor changes it back.
  EXPECT_EQ(files::CurrentDirectory(), folder.Path("XmlData"));
  EXPECT_EQ(window.cdsFish.FileName(), folder.Path("XmlData/log.xml"));
}

TEST_F(WorkflowTest, CancellingTheDialogLeavesTheWindowWithoutAFile) {
  // Escape cancels the dialog, so the store stays Closed and every button stays off.
  ModalAnswer cancel(ModalAnswer::Key(Qt::Key_Escape));
  window.FileOpen->trigger();
  EXPECT_EQ(cancel.Answered(), 1);
  EXPECT_EQ(ButtonStates(), (Buttons{0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(window.FileOpen->isEnabled());
  EXPECT_EQ(window.cdsFish.State(), StoreState::Closed);
  ClickCell(0);  // the flag is 0: nothing
  EXPECT_EQ(window.edtName->Text(), "");
}

TEST_F(WorkflowTest, AnUnreadableFileLeavesTheStoreClosedAndCanBeTriedAgain) {
  folder.Write("XmlData/text.xml", "This is no catch log.\n");
  std::string failure = "(no failure box)";
  {
    // Two answers in order: the file dialog first, then the failure box; the test expects that
    // box's text to be empty, and a later cell click to fail on the missing Date field.
    ModalAnswer answers({TypeName("text.xml"), ReadFailureBox(failure)});
    window.FileOpen->trigger();
  }
  EXPECT_EQ(failure, "");
  EXPECT_EQ(window.cdsFish.State(), StoreState::Closed);
  EXPECT_EQ(ButtonStates(), (Buttons{0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(window.FileOpen->isEnabled());
  EXPECT_EQ(FailureBoxTextOf([&] { ClickCell(0); }),
            Cp932("cdsFish: 項目 'Date' が見つかりません."));
}

TEST_F(WorkflowTest, EditAndOKRightAfterOpeningRewriteTheFirstEntryAsItWas) {
  OpenFixture(Document(kAyu));
  Click(window.btnEdit);
  EXPECT_EQ(window.edtName->Text(), "ayu");
  Click(window.btnOK);
  window.cdsFish.Close();
  // Writing the loaded entry back unchanged must reproduce the original document byte for byte.
  EXPECT_EQ(LogFile(), Document(kAyu));
}

TEST_F(WorkflowTest, EditAndOKOnAnEmptyCatchLogAddAnEntry) {
  OpenThroughDialog("new.xml");  // a name that does not exist: an empty catch log
  Click(window.btnEdit);
  TypeText(*window.edtName, QStringLiteral("first"));
  Click(window.btnOK);
  EXPECT_EQ(window.cdsFish.EntryCount(), 1);
  window.cdsFish.Close();
  EXPECT_NE(folder.Read("XmlData/new.xml").find("Name=\"first\""), std::string::npos);
}

TEST_F(WorkflowTest, DeletingTheLastEntryLeavesOnlyNew) {
  OpenFixture(Document(kAyu));
  ClickCell(0);
  ModalAnswer yes(ModalAnswer::Key(Qt::Key_Y));
  Click(window.btnDel);
  EXPECT_EQ(window.cdsFish.EntryCount(), 0);
  EXPECT_EQ(ButtonStates(), (Buttons{1, 0, 0, 0, 0, 0}));
  // With no entries the grid still shows one blank row, and clicking it fails when the empty date
  // is converted.
  EXPECT_EQ(window.DBGrid1->model()->rowCount(), 1);  // the blank row
  EXPECT_EQ(FailureBoxTextOf([&] { ClickCell(0); }), "'' is not a valid date.");
}

TEST_F(WorkflowTest, ANameWithoutExtensionSavesInBinaryPacketForm) {
  OpenThroughDialog("catches");
  Click(window.btnNew);
  TypeText(*window.edtName, QStringLiteral("ayu"));
  Click(window.btnAdd);
  window.cdsFish.Close();
  // A name without an extension makes the store save in binary packet form, not XML.
  EXPECT_TRUE(IsBinaryPacket(folder.Read("XmlData/catches")));
}

TEST_F(WorkflowTest, AChangeLogInTheFileRefusesTheCloseUntilTheFirstChange) {
  std::string document = Document("<ROW RowState=\"4\" Name=\"ayu\" Date=\"20050612\"/>");
  // 9 is the length of "<PARAMS/>", so the whole tag is replaced by one carrying a change log.
  document.replace(document.find("<PARAMS/>"), 9, "<PARAMS CHANGE_LOG=\"1 0 4\"/>");
  OpenFixture(document);
  {
    ModalAnswer ok(ModalAnswer::Key(Qt::Key_Return));
    EXPECT_FALSE(window.close());
    EXPECT_EQ(ok.Answered(), 1);
  }
  // Editing and confirming the entry is the change after which the close is allowed.
  ClickCell(0);
  Click(window.btnEdit);
  Click(window.btnOK);
  EXPECT_TRUE(window.close());
}

TEST_F(WorkflowTest, EscapeInTheGridCancelsAnEntryLeftPendingByAFailedAdd) {
  // A catch log without PicName: the add fails at its last field and leaves its entry pending.
  OpenFixture(Metadata("") + "</ROWDATA></DATAPACKET>");
  Click(window.btnNew);
  TypeText(*window.edtName, QStringLiteral("partial"));
  EXPECT_EQ(FailureBoxTextOf([&] { Click(window.btnAdd); }),
            Cp932("cdsFish: 項目 'PicName' が見つかりません."));
  // The failed add leaves the insert pending with only Add and Esc enabled; Escape in the grid
  // must cancel it and leave no entry.
  EXPECT_EQ(window.cdsFish.State(), StoreState::Inserting);
  EXPECT_EQ(ButtonStates(), (Buttons{0, 1, 1, 0, 0, 0}));
  window.DBGrid1->setFocus();
  QTest::keyClick(window.DBGrid1, Qt::Key_Escape);
  EXPECT_EQ(window.cdsFish.State(), StoreState::Browsing);
  EXPECT_EQ(window.cdsFish.EntryCount(), 0);
}

TEST_F(WorkflowTest, ThePicturePanelShowsThePhotographOrTellsItIsMissing) {
  // broken.jpeg exists but is not a JPEG, so its row fails when the picture is loaded, not when
  // the file is looked up.
  folder.Write("PicData/broken.jpeg", "not a picture");
  OpenFixture(Document(kAyu + kIwana + kKoi +
                       "<ROW Date=\"20050615\" Name=\"broken\" PicName=\"broken.jpeg\"/>"));
  const std::string notice = Cp932("画像がないか名前が変更されています。");
  ClickCell(0);
  EXPECT_FALSE(window.Image1->Picture().Empty());
  EXPECT_TRUE(window.PicUp->isEnabled());
  EXPECT_EQ(window.PicturePath(), folder.Path("PicData/ayu.jpeg"));
  EXPECT_EQ(window.Panel1->Caption(), Cp932("画像表示場所"));
  ClickCell(1);  // missing
  EXPECT_TRUE(window.Image1->Picture().Empty());
  EXPECT_FALSE(window.PicUp->isEnabled());
  EXPECT_EQ(window.Panel1->Caption(), notice);
  ClickCell(0);  // found again: the caption stays
  EXPECT_TRUE(window.PicUp->isEnabled());
  EXPECT_EQ(window.Panel1->Caption(), notice);
  // Joining the folder with an empty name yields the folder path itself, which is not a picture
  // file.
  ClickCell(2);  // an empty PicName names the folder itself
  EXPECT_FALSE(window.PicUp->isEnabled());
  EXPECT_EQ(window.PicturePath(), folder.Path("PicData/"));
  Click(window.btnNew);  // ClearInputs clears the picture only
  EXPECT_EQ(window.PicturePath(), folder.Path("PicData/"));
  // Clicking the broken row raises a JPEG failure after the inputs are filled but before the
  // buttons change, so the New state's buttons remain.
  const std::string failure = FailureBoxTextOf([&] { ClickCell(3); });
  EXPECT_TRUE(failure.starts_with(Cp932("JPEG エラー #"))) << failure;
  EXPECT_EQ(ButtonStates(), (Buttons{0, 1, 1, 0, 0, 0}));  // the button step did not run
  EXPECT_EQ(window.edtName->Text(), "broken");             // the inputs were loaded before
}

TEST_F(WorkflowTest, EditAfterTheKeyboardMovedOnLoadsTheCurrentEntry) {
  OpenFixture(Document(kAyu + kIwana + kKoi));
  ClickCell(0);
  window.DBGrid1->setFocus();
  QTest::keyClick(window.DBGrid1, Qt::Key_Down);
  // Moving with the keyboard changes the current row but loads no inputs; Edit then loads the
  // current row, iwana, with its missing picture's path.
  EXPECT_EQ(window.edtName->Text(), "ayu");  // the keyboard loads nothing
  Click(window.btnEdit);
  EXPECT_EQ(window.edtName->Text(), "iwana");
  EXPECT_EQ(window.PicturePath(), folder.Path("PicData/missing.jpeg"));
  EXPECT_EQ(ButtonStates(), (Buttons{0, 0, 1, 0, 1, 0}));
  QTest::keyClick(window.edtSize, Qt::Key_End);
  TypeText(*window.edtSize, QStringLiteral("+1"));
  Click(window.btnOK);
  window.cdsFish.Close();
  EXPECT_EQ(LogFile(), Document(kAyu +
                                "<ROW Date=\"20050613\" Weather=\"rain\" Name=\"iwana\" "
                                "Size=\"28cm+1\" Place=\"pool\" PicName=\"missing.jpeg\"/>" +
                                kKoi));
}

TEST_F(WorkflowTest, EditLoadsTheCurrentEntryWhenTheInputsWereCleared) {
  OpenFixture(Document(kAyu + kIwana));
  ClickCell(1);
  // Esc clears the inputs, and a later Edit must reload the current entry, both after Esc and
  // after an add.
  Click(window.btnEsc);
  Click(window.btnEdit);
  EXPECT_EQ(window.edtName->Text(), "iwana") << "after 取消";
  Click(window.btnEsc);
  Click(window.btnNew);
  TypeText(*window.edtName, QStringLiteral("added"));
  Click(window.btnAdd);
  EXPECT_EQ(window.edtName->Text(), "");
  Click(window.btnEdit);
  EXPECT_EQ(window.edtName->Text(), "added") << "after 追加";
}

TEST_F(WorkflowTest, EditOnAnEntryThatCannotBeLoadedStartsNoEdit) {
  OpenFixture(Document(kAyu + "<ROW Date=\"\" Name=\"undated\"/>"));
  ClickCell(0);
  window.DBGrid1->setFocus();
  QTest::keyClick(window.DBGrid1, Qt::Key_Down);
  // The second entry's empty date makes the load fail, so no edit starts: the buttons stay in
  // browsing state and the inputs keep ayu.
  EXPECT_EQ(FailureBoxTextOf([&] { Click(window.btnEdit); }), "'' is not a valid date.");
  EXPECT_EQ(ButtonStates(), (Buttons{1, 0, 0, 1, 0, 1}));  // 確定 stays off
  EXPECT_FALSE(InputsEnabled());
  EXPECT_EQ(window.edtName->Text(), "ayu");
}

TEST_F(WorkflowTest, ASlipFromTheNameIntoTheSizeLoadsTheEntry) {
  OpenFixture(Document(kAyu + kIwana + kKoi));
  ClickCell(0);
  const QRect name = window.DBGrid1->visualRect(window.DBGrid1->model()->index(2, 2));
  // The press lands 4 pixels inside the right edge of koi's name cell and the release 10 pixels
  // further right, in the next column; the entry must still load.
  const QPoint pressed(name.right() - 4, name.center().y());
  QWidget* viewport = window.DBGrid1->viewport();
  QTest::mousePress(viewport, Qt::LeftButton, {}, pressed);
  QTest::mouseMove(viewport, pressed + QPoint(10, 0));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, pressed + QPoint(10, 0));
  EXPECT_EQ(window.edtName->Text(), "koi");
}

TEST_F(WorkflowTest, TheEntryIsWhollyInViewAfterEachOperation) {
  std::string rows;
  // Thirty rows so that the grid must scroll to keep the current entry in view.
  for (int i = 0; i < 30; ++i)
    rows += "<ROW Date=\"20050612\" Name=\"fish" + std::to_string(i) + "\"/>";
  OpenFixture(Document(rows));
  // The current entry's row whole in view, and the top row whole below the title row.
  const auto inView = [&] {
    const DataGrid& grid = *window.DBGrid1;
    const QRect cell = grid.visualRect(grid.model()->index(window.cdsFish.CurrentRow(), 2));
    // The current entry's cell must lie wholly inside the viewport, and the top visible row must
    // start at 0, not part-hidden under the title row.
    return cell.isValid() && grid.viewport()->rect().contains(cell) &&
           grid.rowViewportPosition(grid.rowAt(0)) == 0;
  };
  Click(window.btnNew);
  TypeText(*window.edtName, QStringLiteral("added"));
  Click(window.btnAdd);
  EXPECT_EQ(window.cdsFish.CurrentRow(), 30);
  EXPECT_TRUE(inView()) << "追加";
  Click(window.btnEdit);
  Click(window.btnOK);
  EXPECT_TRUE(inView()) << "確定";
  ModalAnswer yes(ModalAnswer::Key(Qt::Key_Y));
  Click(window.btnDel);
  // Deleting the last entry, row 30, makes row 29 current.
  EXPECT_EQ(window.cdsFish.CurrentRow(), 29);
  EXPECT_TRUE(inView()) << "削除";
}

TEST_F(WorkflowTest, TheStatusStripShowsTheBeginningOfALongPathAndTakesAClick) {
  // A 120-character folder name makes a path too long for the strip, so each edit's cursor must
  // sit at 0 to show the beginning.
  const std::string deep = folder.Path() + "/" + std::string(120, 'd') + "/";
  window.UseExecutableFolder(deep);
  for (ByteLimitedEdit* path : {window.edtXmlData, window.edtPicData})
    EXPECT_EQ(path->cursorPosition(), 0);
  QTest::mouseClick(window.edtXmlData, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(window.edtXmlData->hasFocus());
}
