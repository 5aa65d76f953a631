/*
 * Drives the picture-rename window through its widgets as a user would. The fixture fills a
 * temporary folder, and Show presents the window on that folder and waits until it is active.
 * ClickName picks a list row by its index in Names(), TypeNewName replaces the new-name text, and
 * Exchange presses the rename button while a ModalAnswer answers the question box. Tests check
 * what the list shows, which files exist afterwards, the question and failure texts, and the
 * preview rectangle in both selector modes. The window is created in the constructor before any
 * Show, and a ModalAnswer must live while the click that opens its dialog runs.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include "controls/ByteLimitedEdit.h"
#include "controls/ComboBox.h"
#include "controls/FileListBox.h"
#include "controls/Label.h"
#include "pictures/PictureControl.h"
#include "pictures/UpicNameEdit.h"
#include "platform/FileSystem.h"
#include "platform/MessageText.h"
#include "tests/pictures/PictureWindowsFixture.h"
#include "tests/support/KeyInput.h"

namespace {

class PicNameEditTest : public PictureWindowTest {
 protected:
  // Only Tai.jpeg and aji.JPEG are expected in the list: the .jpg file, the text file, the name
  // starting with a dot and the folder named like a photo all stay out, and most tests rely on
  // that. Tai.jpeg alone is given a size, 200 x 100, which the preview checks compare against.
  PicNameEditTest() {
    Photo("Tai.jpeg", 200, 100);
    Photo("aji.JPEG");
    Photo("saba.jpg");
    folder.Write("memo.txt", "memo");
    Photo(".h.jpeg");
    Folder("old.jpeg");
    // FormCreate runs here so the widgets exist before any test touches them, including tests that
    // never call Show.
    window.FormCreate();
  }

  void Show() {
    // The folder is passed with a trailing slash, yet ListsTheJpegFilesOfThePictureFolder expects
    // the list's folder without it.
    window.Present(folder.Path() + "/");
    window.activateWindow();
    // Clicks, focus and selection checks need an active window; an ASSERT in a void helper returns
    // only from Show, so the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  std::vector<std::string> Listed() { return window.FileListBox1->Names(); }
  void ClickName(const std::string& name) {
    const auto& names = Listed();
    // The row is the name's index in Names(), so this relies on Names() following the list's row
    // order.
    const int row = static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    QListWidget* list = window.FileListBox1;
    // Clicks the centre of the row's visible rectangle on the viewport, the widget of a list that
    // receives mouse events.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
  }
  void TypeNewName(const std::string& name) {
    // Selecting first makes the typed text replace the field's contents instead of adding to them.
    window.edtNewFileName->selectAll();
    TypeText(*window.edtNewFileName, ToQt(name));
  }
  // Presses "変換実行" and answers its question; gives the question's text.
  std::string Exchange(ModalAnswer::Action answer) {
    std::string question;
    // Each non-empty label is appended in the order findChildren yields them, and text FromQt
    // cannot convert becomes a question mark; the answer runs only after the text is read, since
    // answering closes the dialog.
    ModalAnswer answers([&](QWidget& dialog) {
      for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) question += FromQt(label->text()).value_or("?");
      }
      answer(dialog);
    });
    // The answers object must still exist here, as the modal dialog opens and is answered inside
    // this call.
    ClickAsUser(*window.btnExchange);
    return question;
  }
  bool Exists(const std::string& name) { return files::FileExists(folder.Path(name)); }

  TfrmPicNameEdit window;
};

}  // namespace

// Expected: the png, HEIC, webp and heif files join the JPEG ones, while gif, heics, the dot-file
// and a folder with a png name stay out. The order, aji before b and Tai after e, ignores letter
// case.
TEST_F(PicNameEditTest, ListsThePhotoKindsPhonesAndAppsWriteBesideTheJpegFiles) {
  for (const char* name : {"b.png", "c.HEIC", "d.webp", "e.heif", "f.gif", "g.heics", ".h.png"})
    folder.Write(name, "x");
  Folder("album.png");
  Show();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"aji.JPEG", "b.png", "c.HEIC", "d.webp", "e.heif",
                                                "Tai.jpeg"}));
}

TEST_F(PicNameEditTest, ListsTheJpegFilesOfThePictureFolder) {
  Show();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"aji.JPEG", "Tai.jpeg"}));
  // The list's folder comes back without the slash Show passed, and the current directory has been
  // moved to the picture folder.
  EXPECT_EQ(window.FileListBox1->Folder(), folder.Path());
  EXPECT_EQ(files::CurrentDirectory(), folder.Path());
  // Nothing is selected until the user clicks.
  EXPECT_TRUE(window.FileListBox1->selectedItems().isEmpty());
}

TEST_F(PicNameEditTest, AClickPreviewsTheFileAndReadiesItsName) {
  Show();
  ClickName("Tai.jpeg");
  EXPECT_EQ(window.edtOldFileName->Text(), "Tai.jpeg");
  EXPECT_EQ(window.edtNewFileName->Text(), "Tai.jpeg");
  // The new name gets focus with all of it selected, so typing replaces it at once.
  EXPECT_TRUE(window.edtNewFileName->hasFocus());
  EXPECT_EQ(window.edtNewFileName->selectedText(), QStringLiteral("Tai.jpeg"));
  // With the selector at its first entry, the 200 x 100 photo is drawn at its own size from the
  // top-left corner.
  EXPECT_EQ(window.Image1->DestinationRect(), QRect(0, 0, 200, 100));  // actual size
  EXPECT_FALSE(window.edtOldFileName->isEnabled());
}

TEST_F(PicNameEditTest, YesRenamesTheFileAndReadsTheListAgain) {
  Show();
  ClickName("Tai.jpeg");
  TypeNewName("Madai.jpeg");
  // The question joins the old name and the new name with fixed phrases, each on its own line.
  EXPECT_EQ(Exchange(ModalAnswer::Key(Qt::Key_Y)),
            "Tai.jpeg\n" + Cp932("を") + "\nMadai.jpeg\n" + Cp932("に変更しますか？"));
  EXPECT_TRUE(Exists("Madai.jpeg"));
  EXPECT_FALSE(Exists("Tai.jpeg"));
  // The list is read again after the rename, so Madai.jpeg takes Tai.jpeg's place and the
  // selection is cleared.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"aji.JPEG", "Madai.jpeg"}));
  EXPECT_TRUE(window.FileListBox1->selectedItems().isEmpty());
  // Both name fields keep what they held before the rename.
  EXPECT_EQ(window.edtOldFileName->Text(), "Tai.jpeg");
  EXPECT_EQ(window.edtNewFileName->Text(), "Madai.jpeg");
  EXPECT_EQ(window.Image1->Picture().Width(), 200);  // the preview stays
}

TEST_F(PicNameEditTest, NoRenamesNothingAndReadsNothing) {
  Show();
  ClickName("Tai.jpeg");
  TypeNewName("Madai.jpeg");
  // Added after the list was read; it stays unlisted below, which shows that answering No reads
  // nothing again.
  Photo("iwashi.jpeg");
  Exchange(ModalAnswer::Key(Qt::Key_N));
  EXPECT_TRUE(Exists("Tai.jpeg"));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"aji.JPEG", "Tai.jpeg"}));
}

TEST_F(PicNameEditTest, ANameWithoutExtensionLeavesTheList) {
  Show();
  ClickName("Tai.jpeg");
  // Without an extension the renamed file no longer matches any listed kind, so it drops out of
  // the re-read list.
  TypeNewName("Madai");
  // Return accepts the question just as Y does.
  Exchange(ModalAnswer::Key(Qt::Key_Return));
  EXPECT_TRUE(Exists("Madai"));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"aji.JPEG"}));
}

TEST_F(PicNameEditTest, ARenameThatCannotBeDoneReplacesNothingAndSaysSo) {
  Show();
  ClickName("Tai.jpeg");
  // aji.JPEG already exists, so the rename is refused and that file is kept.
  TypeNewName("aji.JPEG");
  std::string failure;
  // Two handlers run in order: the first answers the question with Y, and the second reads the
  // failure box that follows.
  ModalAnswer answers({ModalAnswer::Key(Qt::Key_Y), ReadFailureBox(failure)});
  ClickAsUser(*window.btnExchange);
  EXPECT_EQ(failure, Cp932("ファイル Tai.jpeg を aji.JPEG に変更できません."));
  EXPECT_TRUE(Exists("Tai.jpeg"));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"aji.JPEG", "Tai.jpeg"}));
}

TEST_F(PicNameEditTest, BeforeAnyClickTheQuestionHasAnEmptyFirstLine) {
  Show();
  std::string failure;
  std::string question;
  // This handler overwrites question with the last non-empty label instead of appending, then
  // answers Y.
  ModalAnswer answers({[&](QWidget& dialog) {
                         for (const QLabel* label : dialog.findChildren<QLabel*>()) {
                           if (!label->text().isEmpty())
                             question = FromQt(label->text()).value_or("?");
                         }
                         ModalAnswer::Key(Qt::Key_Y)(dialog);
                       },
                       ReadFailureBox(failure)});
  ClickAsUser(*window.btnExchange);
  // With no file clicked both names are empty, which leaves the first and third lines blank; the
  // failure text then has a double space where each name would be.
  EXPECT_EQ(question, "\n" + Cp932("を") + "\n\n" + Cp932("に変更しますか？"));
  EXPECT_EQ(failure, Cp932("ファイル  を  に変更できません."));
}

TEST_F(PicNameEditTest, NamesAreShownWholeAndTrimmed) {
  // The leading space is trimmed in the shown old name below, though the list entry keeps it for
  // the click.
  Photo(" tai.jpeg");
  Photo(Cp932("真鯛.jpeg"));
  Photo(Cp932("ソイ表.jpeg"));            // second bytes of 0x5C
  Photo(std::string(35, 'k') + ".jpeg");  // 40 bytes
  Show();
  // Each name below must come back whole in the old-name field: the two-byte names whose second
  // byte is 0x5C and the 40-byte name.
  ClickName(" tai.jpeg");
  EXPECT_EQ(window.edtOldFileName->Text(), "tai.jpeg");
  ClickName(Cp932("真鯛.jpeg"));
  EXPECT_EQ(window.edtOldFileName->Text(), Cp932("真鯛.jpeg"));
  ClickName(Cp932("ソイ表.jpeg"));
  EXPECT_EQ(window.edtOldFileName->Text(), Cp932("ソイ表.jpeg"));
  ClickName(std::string(35, 'k') + ".jpeg");
  EXPECT_EQ(window.edtOldFileName->Text(), std::string(35, 'k') + ".jpeg");
  // The target name starts with the same two-byte character, and the file must be created under
  // exactly that name.
  TypeNewName(Cp932("ソ.jpeg"));
  Exchange(ModalAnswer::Key(Qt::Key_Y));
  EXPECT_TRUE(Exists(Cp932("ソ.jpeg")));
}

TEST_F(PicNameEditTest, AFileDeletedAfterTheListingFailsToLoadAndKeepsTheFields) {
  Show();
  ClickName("Tai.jpeg");
  // Removed after the list was read, so the list still offers it.
  std::remove(folder.Path("aji.JPEG").c_str());
  std::string failure;
  // The load failure appears in a box, which this handler reads.
  ModalAnswer answer(ReadFailureBox(failure));
  ClickName("aji.JPEG");
  // The failure names the full path, and the old-name field still shows the earlier click's name.
  EXPECT_EQ(failure, Cp932("ファイル ") + folder.Path("aji.JPEG") + Cp932(" は開けません."));
  EXPECT_EQ(window.edtOldFileName->Text(), "Tai.jpeg");
}

TEST_F(PicNameEditTest, TheFolderIsReadAgainOnlyAfterARename) {
  Show();
  // Closing and showing again does not re-read the folder: iwashi.jpeg, added in between, stays
  // out until a rename.
  window.close();
  Photo("iwashi.jpeg");
  Show();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"aji.JPEG", "Tai.jpeg"}));
  ClickName("Tai.jpeg");
  TypeNewName("Madai.jpeg");
  Exchange(ModalAnswer::Key(Qt::Key_Y));
  // The re-read after the rename picks up iwashi.jpeg as well.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"aji.JPEG", "iwashi.jpeg", "Madai.jpeg"}));
}

TEST_F(PicNameEditTest, ARenameAfterTheCurrentDirectoryMovedStillActsInThePictureFolder) {
  Show();
  ClickName("Tai.jpeg");
  Folder("data");
  // A same-named file in another folder, which a rename resolved through the current directory
  // would hit.
  folder.Write("data/Tai.jpeg", "a file of the same name elsewhere");
  files::SetCurrentDirectory(folder.Path("data"));  // as the open dialog leaves it
  TypeNewName("Madai.jpeg");
  Exchange(ModalAnswer::Key(Qt::Key_Y));
  EXPECT_TRUE(Exists("Madai.jpeg"));
  EXPECT_TRUE(Exists("data/Tai.jpeg"));
  // The rename acted only in the picture folder: the copy under data keeps its name.
  EXPECT_FALSE(Exists("data/Madai.jpeg"));
}

TEST_F(PicNameEditTest, TheSelectorStretchesThePreview) {
  Show();
  ClickName("Tai.jpeg");
  window.ComboBox1->setFocus();
  // The down key picks the selector's second entry, which stretches the 200 x 100 photo over the
  // whole 574 x 594 area regardless of its ratio.
  QTest::keyClick(window.ComboBox1, Qt::Key_Down);
  EXPECT_EQ(window.Image1->DestinationRect(), QRect(0, 0, 574, 594));
}

TEST_F(PicNameEditTest, AVanishedCurrentDirectoryAtALaterShowingChangesNothing) {
  Show();
  window.close();
  Folder("data");
  files::SetCurrentDirectory(folder.Path("data"));  // as the open dialog leaves it
  // The current directory no longer exists from here on.
  ASSERT_EQ(rmdir(folder.Path("data").c_str()), 0);
  Show();  // the picture folder is the list's folder already: no failure box
  EXPECT_EQ(Listed(), (std::vector<std::string>{"aji.JPEG", "Tai.jpeg"}));
  EXPECT_EQ(window.FileListBox1->Folder(), folder.Path());
}

TEST_F(PicNameEditTest, TheArrowsCaptionShowsWholeWithinItsLabel) {
  EXPECT_EQ(FromQt(window.Label1->text()), Cp932("→→→　ファイル名変換　→→→"));
  EXPECT_EQ(window.Label1->geometry(), QRect(164, 8, 209, 33));
  EXPECT_EQ(window.Label1->font().pixelSize(), 15);
  // The new-name field stands over the label's last column.
  const int room = window.edtNewFileName->x() - window.Label1->x();
  EXPECT_LE(window.Label1->fontMetrics().horizontalAdvance(window.Label1->text()), room);
}

TEST_F(PicNameEditTest, ThePreviewFillsItsPanelLessTheBevelInBothModes) {
  // One photo is smaller than the area, one is larger on both sides, and one is taller than wide.
  const QSize sizes[] = {{200, 100}, {3000, 2000}, {640, 900}};
  for (const QSize size : sizes) {
    Photo("p" + std::to_string(size.width()) + ".jpeg", size.width(), size.height());
  }
  for (const int index : {0, 1}) {
    SCOPED_TRACE(index);
    // The choice is made once, before the showings of mode 1, so it must survive each close and
    // Show.
    if (index == 1) QTest::keyClick(window.ComboBox1, Qt::Key_Down);  // chosen by key
    for (const QSize size : sizes) {
      SCOPED_TRACE(size.width());
      Show();
      ClickName("p" + std::to_string(size.width()) + ".jpeg");
      // The image sits one pixel in from each side of its panel in both modes.
      EXPECT_EQ(window.Image1->geometry(), QRect(1, 1, 574, 594));
      EXPECT_EQ(window.Image1->DestinationRect(),
                index == 0 ? QRect(QPoint(0, 0), size) : QRect(0, 0, 574, 594));
      // Closed so that the next Show presents the window afresh.
      window.close();
    }
  }
}
