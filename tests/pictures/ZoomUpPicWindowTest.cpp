/*
 * Tests the zoom-up picture window by presenting files through it and reading back any failure
 * box, the window's visibility, the loaded picture and where it is drawn. Each test gets a created
 * form, and the fixture's folder, Photo and modal-box helpers supply the files and answer the
 * failure boxes. A showing while the window is visible only raises it, so a new file loads only
 * after close has hidden it. The combo box chooses actual size or a stretch over the picture area,
 * and that choice lasts across showings.
 */
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "controls/ComboBox.h"
#include "controls/Panel.h"
#include "pictures/MetafilePicture.h"
#include "pictures/PictureControl.h"
#include "pictures/UzoomUpPic.h"
#include "platform/MessageText.h"
#include "tests/pictures/PictureTestSupport.h"
#include "tests/pictures/PictureWindowsFixture.h"
#include "tests/support/KeyInput.h"

namespace {

class ZoomUpPicTest : public PictureWindowTest {
 protected:
  // FormCreate runs in the constructor, so each test starts from a set-up form with the first
  // combo item, actual size, chosen.
  ZoomUpPicTest() { window.FormCreate(); }
  TfrmZoomUpPic window;
};

}  // namespace

TEST_F(ZoomUpPicTest, AFailedLoadIsReportedBeforeTheWindowAppears) {
  std::string failure = "(no failure box)";
  bool visibleMeanwhile = true;
  // The answer runs while the box is modal, so it records whether the window was visible at that
  // moment.
  ModalAnswer answer([&](QWidget& box) {
    visibleMeanwhile = window.isVisible();
    ReadFailureBox(failure)(box);
  });
  window.Present("");  // no entry shown yet: the path is empty
  // An empty path has no extension, so the message shows only the dot where the extension goes.
  EXPECT_EQ(failure, Cp932("拡張子 . の画像形式は処理できません."));
  EXPECT_FALSE(visibleMeanwhile);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.pos(), QPoint(0, 0));
  EXPECT_TRUE(window.Image1->Picture().Empty());
  EXPECT_EQ(window.ComboBox1->currentText(), QString::fromUtf8("実寸表示"));
}

TEST_F(ZoomUpPicTest, AWindowShownAlreadyIsOnlyBroughtToTheFront) {
  Photo("a.jpeg", 300, 200);
  Photo("b.jpeg", 30, 20);
  window.Present(folder.Path("a.jpeg"));
  // The window is visible, so this call only brings it to the front and the 300-wide picture
  // stays.
  window.Present(folder.Path("b.jpeg"));
  EXPECT_EQ(window.Image1->Picture().Width(), 300);
  window.close();  // only hides
  EXPECT_FALSE(window.isVisible());
  window.Present(folder.Path("b.jpeg"));
  EXPECT_EQ(window.Image1->Picture().Width(), 30);
  // A missing file: the failure, then the picture of the showing before.
  window.close();
  std::string failure;
  ModalAnswer answer(ReadFailureBox(failure));
  window.Present(folder.Path("gone.jpeg"));
  EXPECT_EQ(failure, Cp932("ファイル ") + folder.Path("gone.jpeg") + Cp932(" は開けません."));
  EXPECT_EQ(window.Image1->Picture().Width(), 30);
}

TEST_F(ZoomUpPicTest, TheSelectorStretchesThePictureAndStaysAcrossShowings) {
  Photo("big.jpeg", 3000, 2000);
  window.Present(folder.Path("big.jpeg"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // 1007 by 648 is the picture area of the default window: the window's width less 2 and its
  // height less 47.
  EXPECT_EQ(window.Image1->geometry(), QRect(1, 1, 1007, 648));
  EXPECT_EQ(window.Image1->DestinationRect(), QRect(0, 0, 3000, 2000));  // actual size, cut off
  window.ComboBox1->setFocus();
  QTest::keyClick(window.ComboBox1, Qt::Key_Down);  // the next item, chosen by key
  EXPECT_TRUE(window.Image1->Stretch());
  EXPECT_EQ(window.Image1->DestinationRect(), QRect(0, 0, 1007, 648));
  // 1209 by 795 leaves 1209-2 = 1207 by 795-47 = 748 for the stretched picture.
  window.resize(1209, 795);
  EXPECT_EQ(window.Image1->DestinationRect(), QRect(0, 0, 1207, 748));
  window.close();
  window.Present(folder.Path("big.jpeg"));
  EXPECT_TRUE(window.Image1->Stretch());
  EXPECT_EQ(window.ComboBox1->ItemIndex(), 1);
}

TEST_F(ZoomUpPicTest, AStretchedMetafileIsPlayedOnceForEachSizeOfTheWindow) {
  using namespace picture_test;
  std::string records =
      WmfRecord(0x02FA, U16(0) + U16(32000) + U16(0) + U32(0x906030)) + WmfRecord(0x012D, U16(0));
  for (unsigned i = 0; i < 5000; ++i)
    records += WmfRecord(0x0418, U16(i % 90 + 10) + U16(i % 70 + 10) + U16(i % 90) + U16(i % 70));
  folder.Write("wide.wmf", PlaceableMetafile(200, 150, 96, records));
  window.Present(folder.Path("wide.wmf"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.ComboBox1->setFocus();
  QTest::keyClick(window.ComboBox1, Qt::Key_Down);  // stretched over the window
  window.repaint();
  // Each size differs from the one before it, the last being the default window, so every step is
  // a real change of size.
  for (const QSize size : {QSize(700, 500), QSize(1209, 795), QSize(1009, 695)}) {
    const std::uint64_t before = MetafilePlayingsSoFar();
    window.resize(size);
    window.repaint();
    window.repaint();
    const QImage area = window.Image1->grab().toImage();
    // Two repaints after one resize cost a single playing, so the stretched drawing for a size is
    // reused until the size changes.
    EXPECT_EQ(MetafilePlayingsSoFar(), before + 1) << size.width();
    EXPECT_EQ(area.size(), size - QSize(2, 47));
    // The pen wider than the picture paints all of it, to its last pixel.
    EXPECT_EQ(area.pixel(area.width() - 2, area.height() - 2), 0xFF306090u) << size.width();
  }
}

TEST_F(ZoomUpPicTest, TypedTextThatChoosesNoItemStretchesToo) {
  Photo("a.jpeg");
  window.Present(folder.Path("a.jpeg"));
  window.ComboBox1->setFocus();
  QTest::keyClick(window.ComboBox1, Qt::Key_Down);
  QTest::keyClick(window.ComboBox1, Qt::Key_Up);
  EXPECT_FALSE(window.Image1->Stretch());
  // Typing into the editable combo gives text matching no item, so ItemIndex becomes -1, which the
  // test expects to stretch just as item 1 does.
  TypeText(*window.ComboBox1->lineEdit(), QStringLiteral("x"));
  EXPECT_EQ(window.ComboBox1->ItemIndex(), -1);
  EXPECT_TRUE(window.Image1->Stretch());
}

// Builds a fresh window for each mode on the base fixture, then presents photos smaller than,
// wider than and taller than the picture area.
TEST_F(PictureWindowTest, EveryZoomedShowingFillsThePictureAreaLessItsBevelInBothModes) {
  struct Mode {
    int index;
    bool stretched;
  };
  for (const Mode mode : {Mode{0, false}, Mode{1, true}}) {
    SCOPED_TRACE(mode.index);
    TfrmZoomUpPic window;
    window.FormCreate();
    if (mode.index == 1) QTest::keyClick(window.ComboBox1, Qt::Key_Down);  // chosen by key
    ASSERT_EQ(window.Image1->Stretch(), mode.stretched);
    for (const QSize size : {QSize(200, 100), QSize(3000, 2000), QSize(640, 900)}) {
      SCOPED_TRACE(size.width());
      const std::string name = std::to_string(size.width()) + ".jpeg";
      Photo(name, size.width(), size.height());
      window.Present(folder.Path(name));
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
      EXPECT_EQ(window.Image1->geometry(), QRect(1, 1, 1007, 648));
      EXPECT_EQ(window.Image1->DestinationRect(),
                mode.stretched ? QRect(0, 0, 1007, 648) : QRect(QPoint(0, 0), size));
      // The bevel at the right and bottom edges stays the panel's own (grey), whatever the
      // photo's size; a photo reaching that far shows (cyan) just inside it.
      const QImage area = window.Panel1->grab().toImage();
      // In Panel1's coordinates the picture spans x 1..1007 and y 1..648, so x 1008 and y 649 are
      // the bevel just outside it; equal red and green means grey.
      for (const QPoint edge : {QPoint(1008, 300), QPoint(500, 649)}) {
        EXPECT_EQ(qRed(area.pixel(edge)), qGreen(area.pixel(edge))) << edge.x() << "," << edge.y();
      }
      // Unstretched, only the 3000-wide photo reaches column 1007; the 640-wide one does not,
      // though its 900 rows pass the bottom.
      const bool reachesTheEdges = mode.stretched || size.width() > 1007;
      EXPECT_EQ(qGreen(area.pixel(1007, 300)) - qRed(area.pixel(1007, 300)) > 60, reachesTheEdges);
      window.close();
    }
  }
}
