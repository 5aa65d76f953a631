/*
 * Drives the catch log window through a whole session by keys alone: opening a catch log from the
 * menu, choosing and showing entries in the grid, editing, deleting, zooming a picture, renaming a
 * photo in the rename window, adding an entry and closing. The fixture fills a temporary folder
 * with XmlData, PicData, two small JPEG pictures and a six-row catch log, then shows the main
 * window active. Each step's keys run while a ModalAnswer answers the boxes that step opens, and
 * then its check runs. The steps run in order and each starts from the state the one before left.
 */
#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/FailureReport.h"
#include "app/Startup.h"
#include "catchlog/Utarnwick.h"
#include "controls/ByteLimitedEdit.h"
#include "controls/DataGrid.h"
#include "controls/DatePicker.h"
#include "controls/FailureBoundary.h"
#include "controls/FileListBox.h"
#include "controls/Panel.h"
#include "pictures/PictureControl.h"
#include "pictures/UpicNameEdit.h"
#include "pictures/UzoomUpPic.h"
#include "platform/FileSystem.h"
#include "tests/storage/CatchLogFixture.h"
#include "tests/support/KeyInput.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/TempFolder.h"

namespace {

// One ROW element; an empty `picture` writes PicName="", an entry without a photo.
std::string Row(const char* date, const char* name, const char* picture) {
  return std::string("<ROW Date=\"") + date + "\" Name=\"" + name + "\" PicName=\"" + picture +
         "\"/>";
}

// Everything a user does by keys alone, as the desktop delivers the keys: to the focused
// control of the active window, or of the open menu or box.
class KeyboardRound : public testing::Test {
 protected:
  KeyboardRound() {
    // The reporter is set only for this fixture and cleared again in the destructor.
    failure_boundary::SetReporter(ReportFailure);
    mkdir(folder.Path("XmlData").c_str(), 0755);
    mkdir(folder.Path("PicData").c_str(), 0755);
    // Both pictures are 60 by 40, which is why the checks expect a shown picture 60 wide.
    for (const char* picture : {"ayu.jpeg", "tai.jpeg"}) {
      QImage(60, 40, QImage::Format_RGB32)
          .save(QString::fromStdString(folder.Path(std::string("PicData/") + picture)), "JPEG");
    }
    // Six rows in date order; only row 0 (ayu) and row 4 (tai) name a picture, and the grid steps
    // count on those two rows.
    folder.Write(
        "XmlData/log.xml",
        CatchLogDocument(Row("20050601", "ayu", "ayu.jpeg") + Row("20050602", "iwana", "") +
                         Row("20050603", "koi", "") + Row("20050604", "funa", "") +
                         Row("20050605", "tai", "tai.jpeg") + Row("20050606", "saba", "")));
    // The trailing slash is kept because the window looks for XmlData and PicData right under this
    // folder.
    window.UseExecutableFolder(folder.Path() + "/");
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  ~KeyboardRound() override {
    // Windows close first, while the reporter is still set; then the reporter is cleared and the
    // folder the test started in becomes current again.
    CloseDown(std::move(windows), false);
    failure_boundary::SetReporter({});
    files::SetCurrentDirectory(startedIn);
  }

  // Presses one key as the desktop would, on the window that is active now.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // A window manager gives the activation back to the main window when a box in front of it
    // closes; without one nothing is active then.
    if (QApplication::activeWindow() == nullptr) SwitchTo(window);
    QWidget* active = QApplication::activeWindow();
    ASSERT_NE(active, nullptr);
    // The key goes to the window handle, not to a widget, so Qt routes it to whatever holds the
    // focus there, whether a control, an open menu or a box.
    QTest::keyClick(active->windowHandle(), key, modifiers);
  }
  void Keys(std::initializer_list<Qt::Key> keys) {
    for (const Qt::Key key : keys)
      Key(key);
  }
  // Types into whichever widget has the focus; with none, the assertion fails before anything is
  // typed.
  static void Type(const char* text) {
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    TypeText(*QApplication::focusWidget(), QString::fromUtf8(text));
  }
  // Tab until `target` holds the focus, within one round of the window; Ctrl+Tab out of the
  // grid, which takes Tab for its cells.
  void TabTo(QWidget* target) {
    // At most 30 presses, so a target Tab never reaches ends in the assertion below instead of
    // looping forever.
    for (int presses = 0; presses < 30 && QApplication::focusWidget() != target; ++presses) {
      const bool inTheGrid = QApplication::focusWidget() == window.DBGrid1;
      Key(Qt::Key_Tab, inTheGrid ? Qt::ControlModifier : Qt::NoModifier);
    }
    ASSERT_EQ(QApplication::focusWidget(), target)
        << "not reached by Tab: " << target->accessibleName().toStdString();
  }
  // The desktop's own key for another window (Alt+Tab), which only a window manager gives.
  static void SwitchTo(QWidget& other) {
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  }

  // Order: btnNew, btnAdd, btnEsc, btnEdit, btnOK, btnDel; so {1,0,0,1,0,1} means new, edit and
  // delete on, which is browsing.
  std::array<int, 6> Buttons() const {
    const QPushButton* buttons[] = {window.btnNew,  window.btnAdd, window.btnEsc,
                                    window.btnEdit, window.btnOK,  window.btnDel};
    std::array<int, 6> states{};
    for (std::size_t i = 0; i < 6; ++i)
      states[i] = buttons[i]->isEnabled() ? 1 : 0;
    return states;
  }
  std::string NameOfEntry(int row) const {
    // Field 2 holds the name; a row or field that isn't there gives "".
    return window.cdsFish.RowFieldText(row, 2).value_or("");
  }

  // Declared before the folder so it is read before anything runs; `windows` must come before
  // `window`, which binds to what it holds.
  const std::string startedIn = files::CurrentDirectory();
  TempFolder folder;
  Windows windows = CreateWindows();
  TfrmTarnwick& window = *windows.catchLog;
};

}  // namespace

TEST_F(KeyboardRound, EveryWorkflowByKeysAlone) {
  using Browsing = std::array<int, 6>;
  struct Step {
    const char* what;
    std::vector<ModalAnswer::Action> boxes;  // what the keys answer in the boxes the step opens
    std::function<void()> keys;
    std::function<void()> check;
  };
  // Each step's `boxes` must be answered exactly as often as it lists actions, which the loop
  // below checks.
  const Step steps[] = {
      {"the entry panel is the first stop",
       {},
       [] {},
       [&] { EXPECT_EQ(QApplication::focusWidget(), window.Panel2); }},
      {"開く from the menu, the file named in the dialog",
       {[&](QWidget&) {
         // The open dialog starts with the focus on its file name, so typing and Return pick
         // log.xml.
         Type("log.xml");
         Key(Qt::Key_Return);
       }},
       [&] {
         // F10 highlights the first menu, Down opens it on its first item (開く), Return runs it.
         Keys({Qt::Key_F10, Qt::Key_Down, Qt::Key_Return});
       },
       [&] {
         EXPECT_EQ(window.cdsFish.EntryCount(), 6);
         EXPECT_EQ(Buttons(), (Browsing{1, 0, 0, 1, 0, 1}));
       }},
      {"the fifth entry chosen in the grid and shown by Space",
       {},
       [&] {
         TabTo(window.DBGrid1);
         // From row 0, four Downs land on row 4, tai, whose picture Space then shows.
         Keys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Space});
       },
       [&] {
         EXPECT_EQ(window.cdsFish.CurrentRow(), 4);
         EXPECT_EQ(window.edtName->Text(), "tai");
         EXPECT_EQ(window.Image1->Picture().Width(), 60);
         EXPECT_TRUE(window.PicUp->isEnabled());
       }},
      {"編集",
       {},
       [&] {
         TabTo(window.btnEdit);
         Key(Qt::Key_Space);
       },
       [&] {
         // Editing turns on only 取消 and 確定, and the focus moves to the date picker.
         EXPECT_EQ(Buttons(), (Browsing{0, 0, 1, 0, 1, 0}));
         EXPECT_EQ(QApplication::focusWidget(), window.datePicker);
       }},
      {"a size typed and 確定",
       {},
       [&] {
         TabTo(window.edtSize);
         Type("30cm");
         TabTo(window.btnOK);
         Key(Qt::Key_Space);
       },
       [&] {
         // The size went into field 2's neighbour, field 3, of row 4, and the name of that row
         // stayed.
         EXPECT_EQ(window.cdsFish.RowFieldText(4, 3).value_or(""), "30cm");
         EXPECT_EQ(NameOfEntry(4), "tai");
         EXPECT_EQ(Buttons(), (Browsing{1, 0, 0, 1, 0, 1}));
       }},
      {"ﾃﾞｰﾀ削除, confirmed",
       {ModalAnswer::Key(Qt::Key_Y)},
       [&] {
         // The box asking to confirm the deletion is answered by Y.
         TabTo(window.btnDel);
         Key(Qt::Key_Space);
       },
       [&] {
         // Removing row 4 (tai) leaves five entries and moves saba up to row 4; with no row chosen
         // only btnNew stays on.
         EXPECT_EQ(window.cdsFish.EntryCount(), 5);
         EXPECT_EQ(NameOfEntry(4), "saba");
         EXPECT_EQ(Buttons(), (Browsing{1, 0, 0, 0, 0, 0}));
         // The focus rests on the one button left on, and the grid is a Tab away.
         EXPECT_EQ(QApplication::focusWidget(), window.btnNew);
       }},
      {"another entry's picture shown",
       {},
       [&] {
         TabTo(window.DBGrid1);
         // Ctrl+Home moves to row 0, ayu, whose picture Space shows.
         Key(Qt::Key_Home, Qt::ControlModifier);
         Key(Qt::Key_Space);
       },
       [&] {
         EXPECT_EQ(window.cdsFish.CurrentRow(), 0);
         EXPECT_EQ(window.edtName->Text(), "ayu");
         EXPECT_EQ(window.PicturePath(), folder.Path("PicData/ayu.jpeg"));
         EXPECT_TRUE(window.PicUp->isEnabled());
       }},
      {"拡大表示 from the menu, the grid left by Ctrl+Tab on the way",
       {},
       [&] {
         // Ctrl+Tab leaves the grid; the check right after proves the focus really moved.
         Key(Qt::Key_Tab, Qt::ControlModifier);
         EXPECT_NE(QApplication::focusWidget(), window.DBGrid1);
         // Right moves to the second menu; the first Down opens it on its first item and the
         // second moves to the next, 拡大表示.
         Keys({Qt::Key_F10, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
       },
       [&] {
         EXPECT_TRUE(frmZoomUpPic->isVisible());
         EXPECT_EQ(frmZoomUpPic->Image1->Picture().Width(), 60);
       }},
      {"名前編集 from the menu, a photo renamed there",
       {ModalAnswer::Key(Qt::Key_Y)},
       [&] {
         // The zoom window is active now, so the main window is made active again before F10.
         SwitchTo(window);
         Keys({Qt::Key_F10, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return});
         ASSERT_TRUE(QTest::qWaitForWindowActive(frmPicNameEdit));
         TabTo(frmPicNameEdit->FileListBox1);
         // Home picks the first file, ayu.jpeg; Space takes it as the old name and moves the focus
         // to the new name.
         Keys({Qt::Key_Home, Qt::Key_Space});
         EXPECT_EQ(frmPicNameEdit->edtOldFileName->Text(), "ayu.jpeg");
         EXPECT_EQ(QApplication::focusWidget(), frmPicNameEdit->edtNewFileName);
         Type("madai.jpeg");
         TabTo(frmPicNameEdit->btnExchange);
         // The box that asks before renaming is answered by Y.
         Key(Qt::Key_Space);
       },
       [&] {
         EXPECT_TRUE(files::FileExists(folder.Path("PicData/madai.jpeg")));
         EXPECT_FALSE(files::FileExists(folder.Path("PicData/ayu.jpeg")));
         EXPECT_EQ(frmPicNameEdit->FileListBox1->Names(),
                   (std::vector<std::string>{"madai.jpeg", "tai.jpeg"}));
       }},
      {"新規ﾃﾞｰﾀ作成, a name typed, 追加",
       {},
       [&] {
         // Again the main window is made active, since the rename window had the focus.
         SwitchTo(window);
         TabTo(window.btnNew);
         Key(Qt::Key_Space);
         EXPECT_EQ(QApplication::focusWidget(), window.datePicker);
         TabTo(window.edtName);
         Type("ugui");
         TabTo(window.btnAdd);
         Key(Qt::Key_Space);
       },
       [&] {
         // The added entry comes last, as row 5, bringing the count back to six.
         EXPECT_EQ(window.cdsFish.EntryCount(), 6);
         EXPECT_EQ(NameOfEntry(5), "ugui");
         EXPECT_EQ(Buttons(), (Browsing{1, 0, 0, 1, 0, 1}));
         // Ready for the next entry, rather than in the grid.
         EXPECT_EQ(QApplication::focusWidget(), window.btnNew);
       }},
      {"閉じる from the menu: Down rests on the greyed 開く, then on 閉じる",
       {},
       [&] {
         // 開く is greyed because a catch log is open, yet Down still rests on it first.
         Keys({Qt::Key_F10, Qt::Key_Down});
         EXPECT_EQ(window.FileMain->activeAction(), window.FileOpen);
         Key(Qt::Key_Return);  // greyed: nothing runs, the menu stays
         EXPECT_TRUE(window.FileMain->isVisible());
         Keys({Qt::Key_Down, Qt::Key_Return});
       },
       [&] { EXPECT_FALSE(window.isVisible()); }},
  };
  // SCOPED_TRACE names the step in every failure reported inside it.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // The answers cover only this step; leaving the scope ends them.
    ModalAnswer boxes(step.boxes);
    step.keys();
    EXPECT_EQ(boxes.Answered(), static_cast<int>(step.boxes.size()));
    step.check();
    // A fatal failure stops the round, since every later step builds on this one.
    if (testing::Test::HasFatalFailure()) return;
  }
}
