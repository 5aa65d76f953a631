/*
 * Tests of the photo import window. Photos are written into a temporary camera folder,
 * ShowPhotosOf previews them in the background, and btnAdd copies the new ones into the picture
 * folder and adds a catch entry for each. WaitUntilIdle polls Working and Previewing between
 * steps. Failures reported through failure_boundary are collected as UTF-8 in failures. The checks
 * cover the preview rows, thumbnails, summary text, copied files and entries left in the
 * FakeCatchLog.
 */
#include <sys/stat.h>
#include <sys/time.h>

#include <QBuffer>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <ctime>
#include <filesystem>

#include <gtest/gtest.h>

#include "controls/FailureBoundary.h"
#include "controls/Label.h"
#include "platform/CodePage.h"
#include "platform/MessageText.h"
#include "tests/storage/CatchLogFixture.h"
#include "tests/support/ExifSegment.h"
#include "tests/support/HeifEncoding.h"
#include "tests/support/ModalAnswer.h"
#include "tests/tools/FakeCatchLog.h"
#include "tools/UphotoImport.h"

namespace {

// A small photograph: `colour` with a darker band, so that the thumbnail shows which it is.
std::string JpegOf(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  // Only the top quarter is darkened. Thumbnail checks sample near the bottom row, where the plain
  // colour remains.
  QPainter(&image).fillRect(0, 0, width, height / 4, colour.darker(200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 90);
  return bytes.toStdString();
}

std::string PhotoTakenAt(const char* stamp, std::optional<std::string> offset, QColor colour) {
  exif_segment::Facts facts;
  facts.takenAt = stamp;
  facts.takenAtOffset = std::move(offset);
  // The embedded Exif thumbnail has the same colour as the photo, so a thumbnail check passes
  // whether the window uses it or decodes the photo.
  facts.thumbnail = JpegOf(160, 120, colour);
  return exif_segment::WithExif(JpegOf(640, 480, colour), facts);
}

std::string Utf8(const QString& text) {
  return text.toStdString();
}

class PhotoImportWindowTest : public testing::Test {
 protected:
  PhotoImportWindowTest() {
    failure_boundary::SetReporter(
        [this](const Failure& failure) { failures.push_back(*cp932::ToUtf8(failure.Message())); });
    std::filesystem::create_directories(folder.Path("PicData"));
    std::filesystem::create_directories(folder.Path("DCIM/100APPLE"));
    // The trailing slash matters because the summary expectations concatenate pictureFolder
    // straight before the following text.
    log.pictureFolder = folder.Path("PicData") + "/";
    window.show();
  }
  ~PhotoImportWindowTest() override { failure_boundary::SetReporter({}); }

  void WaitUntilIdle() {
    QElapsedTimer waited;
    waited.start();
    // Polls every 10 ms and gives up after 30 seconds. The assertion then fails the test if the
    // window is still busy.
    while ((window.Working() || window.Previewing()) && waited.elapsed() < 30000)
      QTest::qWait(10);
    ASSERT_FALSE(window.Working() || window.Previewing());
  }

  // The preview's rows: file name, time taken, new name, verdict (UTF-8).
  std::vector<std::array<std::string, 4>> Rows() {
    std::vector<std::array<std::string, 4>> rows;
    const QAbstractItemModel& model = *window.grdPreview->model();
    for (int row = 0; row < model.rowCount(); ++row) {
      rows.push_back({});
      for (int column = 0; column < 4; ++column)
        rows.back()[static_cast<std::size_t>(column)] =
            Utf8(model.index(row, column).data().toString());
    }
    return rows;
  }

  std::string Summary() { return Utf8(window.lblSummary->text()); }

  TempFolder folder;
  FakeCatchLog log;
  TfrmPhotoImport window{log};
  std::vector<std::string> failures;
};

TEST_F(PhotoImportWindowTest, AFolderOfPhotosIsPreviewedThenEachNewPhotoIsCopiedAndAdded) {
  const std::string withOffset = PhotoTakenAt("2025:05:03 06:15:12", "+09:00", Qt::blue);
  const std::string sameSecond = PhotoTakenAt("2025:05:03 06:15:12", std::nullopt, Qt::green);
  const std::string noExif = JpegOf(320, 240, Qt::red);
  const std::string kept = PhotoTakenAt("2025:05:04 07:00:00", std::nullopt, Qt::yellow);
  const std::string named = PhotoTakenAt("2025:05:04 08:00:00", std::nullopt, Qt::cyan);
  folder.Write("DCIM/100APPLE/IMG_0001.JPG", withOffset);
  folder.Write("DCIM/100APPLE/IMG_0002.jpg", sameSecond);
  folder.Write("DCIM/100APPLE/IMG_0003.jpeg", noExif);
  folder.Write("DCIM/100APPLE/IMG_0004.JPG", kept);
  // This photo sits directly in DCIM, not in 100APPLE, so the preview searches subfolders as well.
  folder.Write("DCIM/IMG_0005.JPG", named);
  // The text file, the dot-file and the .MOV are left out, so only five rows are expected.
  folder.Write("DCIM/100APPLE/notes.txt", "not a photo");
  folder.Write("DCIM/100APPLE/.hidden.jpg", withOffset);
  folder.Write("DCIM/100APPLE/clip.MOV", "not a photo either");
  folder.Write("PicData/old.jpg", kept);
  // This existing entry becomes row 0 and holds the picture name IMG_0005.JPG, which makes
  // IMG_0005 a duplicate by name. Entries added later become rows 1 to 3.
  AddEntry(log.store, {"2025/05/01", "", "", "", "", "", "IMG_0005.JPG"});
  // The photo without Exif data was taken when its file says.
  const std::time_t fileTime = 1746400000;
  const timeval times[2] = {{fileTime, 0}, {fileTime, 0}};
  // Setting the file's modified time gives the photo without Exif a known time taken.
  utimes(folder.Path("DCIM/100APPLE/IMG_0003.jpeg").c_str(), times);
  std::tm local{};
  // Expected names are built from local time, as the window shows them, so the test holds in any
  // time zone.
  localtime_r(&fileTime, &local);
  char fileName[32], fileTaken[32];
  std::strftime(fileName, sizeof fileName, "%Y%m%d%H%M%S.jpg", &local);
  std::strftime(fileTaken, sizeof fileTaken, "%Y/%m/%d %H:%M:%S", &local);

  window.ShowPhotosOf({folder.Path("DCIM")});
  WaitUntilIdle();
  // Two photos taken in the same second get 20250503061512.jpg and 20250503061512a.jpg. The offset
  // only appears in the time column. IMG_0004 matches old.jpg by content, and IMG_0005 matches the
  // existing entry by name.
  const std::vector<std::array<std::string, 4>> expected{
      {"IMG_0001.JPG", "2025/05/03 06:15:12 +09:00", "20250503061512.jpg", "追加"},
      {"IMG_0002.jpg", "2025/05/03 06:15:12", "20250503061512a.jpg", "追加"},
      {"IMG_0003.jpeg", std::string(fileTaken) + "（ファイルの更新日時）", fileName, "追加"},
      {"IMG_0004.JPG", "2025/05/04 07:00:00", "20250504070000.jpg",
       "重複: 画像フォルダの old.jpg と同じ写真です（その釣果はありません）"},
      {"IMG_0005.JPG", "2025/05/04 08:00:00", "20250504080000.jpg",
       "重複: 釣果の画像名 IMG_0005.JPG と同じ名前です"},
  };
  EXPECT_EQ(Rows(), expected);
  // Each photo's thumbnail, its own colour, from the Exif thumbnail or a scaled decoding.
  const QAbstractItemModel& model = *window.grdPreview->model();
  const QImage first = model.index(0, 0).data(Qt::DecorationRole).value<QImage>();
  ASSERT_FALSE(first.isNull());
  // The thumbnail fits within 64 pixels on its longer side.
  EXPECT_LE(std::max(first.width(), first.height()), 64);
  EXPECT_GT(qBlue(first.pixel(first.width() / 2, first.height() - 2)), 200);
  const QImage third = model.index(2, 0).data(Qt::DecorationRole).value<QImage>();
  ASSERT_FALSE(third.isNull());
  // IMG_0003 has no Exif thumbnail, so its red comes from a scaled decoding of the photo itself.
  EXPECT_GT(qRed(third.pixel(third.width() / 2, third.height() - 2)), 200);
  EXPECT_EQ(Summary(), "写真 5 枚: 追加 3 枚、重複 2 枚、問題 0 枚");
  ASSERT_TRUE(window.btnAdd->isEnabled());

  ClickAsUser(*window.btnAdd);
  WaitUntilIdle();
  EXPECT_EQ(Summary(), "3 件の釣果を追加しました。写真は " + log.pictureFolder + " に写しました。");
  // The count is 4: the one existing entry plus the three added.
  ASSERT_EQ(log.store.EntryCount(), 4);
  const std::vector<std::pair<std::string, std::string>> added{
      {"2025/05/03", "20250503061512.jpg"},
      {"2025/05/03", "20250503061512a.jpg"},
      {std::string(fileTaken).substr(0, 10), fileName}};
  for (int row = 1; row < 4; ++row) {
    const auto& [date, name] = added[static_cast<std::size_t>(row - 1)];
    // Field 0 is the date and field 6 the picture name. Fields 1 to 5 are left empty.
    EXPECT_EQ(log.store.RowFieldText(row, 0).value_or(""), date);
    EXPECT_EQ(log.store.RowFieldText(row, 6).value_or(""), name);
    for (const std::size_t field : {1u, 2u, 3u, 4u, 5u})
      EXPECT_EQ(log.store.RowFieldText(row, field).value_or(""), "");
  }
  EXPECT_EQ(folder.Read("PicData/20250503061512.jpg"), withOffset);
  EXPECT_EQ(folder.Read("PicData/20250503061512a.jpg"), sameSecond);
  EXPECT_EQ(folder.Read(std::string("PicData/") + fileName), noExif);
  // The picture folder holds four files: old.jpg and the three copies.
  EXPECT_EQ(folder.Names("PicData").size(), 4u);
  // The originals stay as they were, where they were.
  EXPECT_EQ(folder.Read("DCIM/100APPLE/IMG_0001.JPG"), withOffset);
  // 100APPLE still holds all seven files: four photos plus notes.txt, .hidden.jpg and clip.MOV.
  EXPECT_EQ(folder.Names("DCIM/100APPLE").size(), 7u);
  // Nothing is left to add twice.
  EXPECT_EQ(window.grdPreview->model()->rowCount(), 0);
  EXPECT_FALSE(window.btnAdd->isEnabled());
  EXPECT_TRUE(failures.empty());

  // The same folder again: every photo is in the picture folder now.
  window.ShowPhotosOf({folder.Path("DCIM")});
  WaitUntilIdle();
  // A second preview of the same folder counts all five as duplicates, so nothing can be added.
  EXPECT_EQ(Summary(), "写真 5 枚: 追加 0 枚、重複 5 枚、問題 0 枚");
  EXPECT_FALSE(window.btnAdd->isEnabled());
}

TEST_F(PhotoImportWindowTest, ThumbnailsStandAsThePhotoSaysAndPngPhotosTakeTheirFilesTime) {
  exif_segment::Facts turned;
  turned.takenAt = "2025:05:03 06:15:12";
  turned.orientation = 6;  // stored lying on its side, as phones store portraits
  folder.Write("DCIM/portrait.jpg", exif_segment::WithExif(JpegOf(320, 240, Qt::blue), turned));
  QImage screenshot(200, 100, QImage::Format_RGB32);
  screenshot.fill(Qt::red);
  ASSERT_TRUE(screenshot.save(QString::fromStdString(folder.Path("DCIM/finder.png")), "PNG"));
  window.ShowPhotosOf({folder.Path("DCIM")});
  WaitUntilIdle();
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  // The PNG, which has no Exif, lists first and is timed by its file, marked as such.
  EXPECT_EQ(rows[0][0], "finder.png");
  EXPECT_NE(rows[0][1].find("（ファイルの更新日時）"), std::string::npos);
  EXPECT_TRUE(rows[0][2].ends_with(".png"));
  EXPECT_EQ(rows[1][2], "20250503061512.jpg");
  const QAbstractItemModel& model = *window.grdPreview->model();
  const QImage png = model.index(0, 0).data(Qt::DecorationRole).value<QImage>();
  // The 200×100 screenshot scales to 64×32, keeping its aspect ratio.
  EXPECT_EQ(png.size(), QSize(64, 32));
  const QImage portrait = model.index(1, 0).data(Qt::DecorationRole).value<QImage>();
  // Orientation 6 turns the 320×240 image upright, so its thumbnail is 48×64 rather than 64×48.
  EXPECT_EQ(portrait.size(), QSize(48, 64));
}

TEST_F(PhotoImportWindowTest, AHeifPhotoGivesItsTimeAndItsOwnThumbnail) {
  // The test is skipped where no HEIF encoder is available.
  if (!heif_encoding::CanEncode()) GTEST_SKIP() << "libheif has no HEVC encoder here";
  exif_segment::Facts facts;
  facts.takenAt = "2025:05:03 06:15:12";
  facts.takenAtOffset = "+09:00";
  QImage stored(320, 240, QImage::Format_RGB32);
  stored.fill(Qt::green);
  // Stored on its side, as a phone holding a portrait does.
  const std::string heic =
      heif_encoding::Encode(stored, 6, 90, exif_segment::TiffBlock(facts), 160);
  ASSERT_FALSE(heic.empty());
  folder.Write("DCIM/IMG_0001.HEIC", heic);
  window.ShowPhotosOf({folder.Path("DCIM")});
  WaitUntilIdle();
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1], "2025/05/03 06:15:12 +09:00");
  EXPECT_EQ(rows[0][2], "20250503061512.heic");
  const QImage thumbnail =
      window.grdPreview->model()->index(0, 0).data(Qt::DecorationRole).value<QImage>();
  // A 48×64 thumbnail shows that the HEIF orientation was applied to it. The green at its centre
  // shows it is this photo's own image.
  EXPECT_EQ(thumbnail.size(), QSize(48, 64));
  EXPECT_GT(qGreen(thumbnail.pixel(24, 32)), 200);
}

TEST_F(PhotoImportWindowTest, DuplicatesAreAddedOnlyWhenAskedUnderNamesOfTheirOwn) {
  const std::string photo = PhotoTakenAt("2025:05:03 06:15:12", std::nullopt, Qt::blue);
  folder.Write("DCIM/a.jpg", photo);
  // The same photo already lies in the picture folder, under the very name it would get.
  folder.Write("PicData/20250503061512.jpg", photo);
  window.ShowPhotosOf({folder.Path("DCIM/a.jpg")});
  WaitUntilIdle();
  // With only duplicates in the preview, Add stays off until duplicates are asked for.
  EXPECT_FALSE(window.btnAdd->isEnabled());
  ClickAsUser(*window.cbAddDuplicates);
  ASSERT_TRUE(window.cbAddDuplicates->isChecked());
  ASSERT_TRUE(window.btnAdd->isEnabled());
  ClickAsUser(*window.btnAdd);
  WaitUntilIdle();
  ASSERT_EQ(log.store.EntryCount(), 1);
  // The duplicate takes the "a" name because the plain name is taken. The file already there is
  // unchanged.
  EXPECT_EQ(log.store.RowFieldText(0, 6).value_or(""), "20250503061512a.jpg");
  EXPECT_EQ(folder.Read("PicData/20250503061512.jpg"), photo);
}

TEST_F(PhotoImportWindowTest, APictureFolderThatRefusesFilesAddsNothingAndSaysSo) {
  folder.Write("DCIM/a.jpg", PhotoTakenAt("2025:05:03 06:15:12", std::nullopt, Qt::blue));
  folder.Write("DCIM/b.jpg", PhotoTakenAt("2025:05:03 06:15:13", std::nullopt, Qt::red));
  window.ShowPhotosOf({folder.Path("DCIM")});
  WaitUntilIdle();
  // The picture folder is made read-only after the preview, so only the copy fails. It is made
  // writable again so the temporary folder can be removed.
  chmod(folder.Path("PicData").c_str(), 0555);
  ClickAsUser(*window.btnAdd);
  WaitUntilIdle();
  chmod(folder.Path("PicData").c_str(), 0755);
  EXPECT_EQ(log.store.EntryCount(), 0);
  EXPECT_TRUE(folder.Names("PicData").empty());
  // No entry or file is made. The summary counts the other photo as left uncopied and gives the
  // folder's error.
  EXPECT_EQ(Summary(), "0 件の釣果を追加しました。写真は " + log.pictureFolder +
                           " に写しました。残る 1 枚は写していません。\n画像フォルダ " +
                           log.pictureFolder + " に写真を作成できません");
}

TEST_F(PhotoImportWindowTest, APhotoGoneBeforeItsCopyIsToldAndTheOthersAreAdded) {
  folder.Write("DCIM/a.jpg", PhotoTakenAt("2025:05:03 06:15:12", std::nullopt, Qt::blue));
  folder.Write("DCIM/b.jpg", PhotoTakenAt("2025:05:03 06:15:13", std::nullopt, Qt::red));
  window.ShowPhotosOf({folder.Path("DCIM")});
  WaitUntilIdle();
  // The first photo is removed after it was previewed. Its copy fails, but the other photo is
  // still added.
  std::filesystem::remove(folder.Path("DCIM/a.jpg"));
  ClickAsUser(*window.btnAdd);
  WaitUntilIdle();
  ASSERT_EQ(log.store.EntryCount(), 1);
  EXPECT_EQ(log.store.RowFieldText(0, 6).value_or(""), "20250503061513.jpg");
  EXPECT_EQ(folder.Names("PicData"), std::vector<std::string>{"20250503061513.jpg"});
  EXPECT_EQ(Summary(), "1 件の釣果を追加しました。写真は " + log.pictureFolder +
                           " に写しました。\n写真 " + folder.Path("DCIM/a.jpg") +
                           " を読めませんでした（消されたか、写す間に変わりました）");
}

TEST_F(PhotoImportWindowTest, AFolderIsChosenInTheDialogAndTheWindowKeepsToItsKeys) {
  folder.Write("DCIM/a.jpg", PhotoTakenAt("2025:05:03 06:15:12", std::nullopt, Qt::blue));
  folder.Write("DCIM/b.txt", "not a photo");
  window.Present();
  {
    // The answer types the folder path into the file dialog's name edit, found by its object name,
    // and presses Return.
    ModalAnswer answer([&](QWidget& dialog) {
      auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(nameEdit, nullptr);
      QTest::keyClicks(nameEdit, QString::fromStdString(folder.Path("DCIM")));
      QTest::keyClick(nameEdit, Qt::Key_Return);
    });
    ClickAsUser(*window.btnChooseFolder);
    // Exactly one dialog was shown and answered.
    EXPECT_EQ(answer.Answered(), 1);
  }
  WaitUntilIdle();
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0][0], "a.jpg");
  // Named for a screen reader, the preview one tab stop.
  EXPECT_EQ(window.grdPreview->accessibleName(), "取り込む写真");
  EXPECT_EQ(window.btnAdd->text(), "追加");
  EXPECT_EQ(window.pbWork->accessibleName(), "進み具合");
  window.grdPreview->setFocus();
  // One Tab from the preview leaves it, so the table is a single tab stop.
  QTest::keyClick(window.grdPreview, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), window.grdPreview);
  EXPECT_EQ(Summary(), "写真 1 枚: 追加 1 枚、重複 0 枚、問題 0 枚");
  // Escape in the table closes the window.
  window.grdPreview->setFocus();
  // Escape pressed inside the table closes the whole window.
  QTest::keyClick(window.grdPreview, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
