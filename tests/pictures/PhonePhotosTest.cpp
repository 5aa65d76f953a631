#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "app/StopSignals.h"
#include "pictures/HeifDecoder.h"
#include "pictures/Orientation.h"
#include "pictures/PictureControl.h"
#include "pictures/UzoomUpPic.h"
#include "platform/MessageText.h"
#include "tests/pictures/PictureTestSupport.h"
#include "tests/pictures/PictureWindowsFixture.h"
#include "tests/support/ExifSegment.h"
#include "tests/support/FailureText.h"
#include "tests/support/HeifEncoding.h"
#include "tests/support/TempFolder.h"

// Photos as phones and apps write them: JPEGs stored sideways with an Exif orientation, HEIF,
// PNG and WebP, shown upright in the picture panel and the zoom window.
namespace {

using picture_test::Shown;

constexpr int kBlock = 32;  // the patterns are blocks of one colour, so that coding keeps them

// Four by three blocks of distinct colours: no turn or mirroring of it looks like another.
QImage Pattern() {
  QImage image(4 * kBlock, 3 * kBlock, QImage::Format_RGB32);
  for (int by = 0; by < 3; ++by) {
    for (int bx = 0; bx < 4; ++bx) {
      const QRgb colour = qRgb(40 + bx * 60, 40 + by * 90, bx * by % 2 == 0 ? 200 : 30);
      for (int y = 0; y < kBlock; ++y) {
        for (int x = 0; x < kBlock; ++x)
          image.setPixel(bx * kBlock + x, by * kBlock + y, colour);
      }
    }
  }
  return image;
}

std::string Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(95);
  writer.write(image);
  return bytes.toStdString();
}

// How Qt's own JPEG reader, which applies the Exif orientation itself, shows the file upright:
// the reference the control is compared with.
QImage UprightByQt(const std::string& jpegFile) {
  QByteArray bytes = QByteArray::fromStdString(jpegFile);
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, "jpeg");
  reader.setAutoTransform(true);
  return reader.read().convertToFormat(QImage::Format_RGB32);
}

bool Near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 12 && std::abs(qGreen(a) - qGreen(b)) <= 12 &&
         std::abs(qBlue(a) - qBlue(b)) <= 12;
}

// Compares the centre of every block of `upright` with what `shown` has at the same place of
// `destination` (the picture scaled into it). Empty when all match, else the first mismatch.
std::string Compare(const QImage& shown, const QRect& destination, const QImage& upright) {
  if (upright.isNull()) return "no reference";
  for (int y = kBlock / 2; y < upright.height(); y += kBlock) {
    for (int x = kBlock / 2; x < upright.width(); x += kBlock) {
      const QPoint at(destination.x() + x * destination.width() / upright.width(),
                      destination.y() + y * destination.height() / upright.height());
      if (!Near(shown.pixel(at), upright.pixel(x, y))) {
        return "block at " + std::to_string(x) + "," + std::to_string(y) + " shows " +
               QColor(shown.pixel(at)).name().toStdString() + ", upright " +
               QColor(upright.pixel(x, y)).name().toStdString();
      }
    }
  }
  return "";
}

class PhonePhotos : public PictureWindowTest {
 protected:
  // The photo in the panel's fit mode and in the zoom window at its actual size; both must
  // show `upright` at its upright size.
  void ExpectUpright(const std::string& name, const std::string& bytes, const QImage& upright) {
    SCOPED_TRACE(name);
    folder.Write(name, bytes);
    PictureControl panel;
    panel.resize(512, 346);
    panel.SetStretch(true);
    panel.SetProportional(true);
    panel.SetCenter(true);
    panel.Picture().LoadFromFile(folder.Path(name));
    EXPECT_EQ(QSize(panel.Picture().Width(), panel.Picture().Height()), upright.size());
    const QImage inPanel = Shown(panel);
    EXPECT_EQ(Compare(inPanel, panel.DestinationRect(), upright), "");
    EXPECT_EQ(QSize(panel.Picture().Width(), panel.Picture().Height()), upright.size());

    TfrmZoomUpPic zoom;
    zoom.FormCreate();
    zoom.Present(folder.Path(name));
    EXPECT_EQ(zoom.Image1->DestinationRect(), QRect(QPoint(0, 0), upright.size()));
    EXPECT_EQ(Compare(Shown(*zoom.Image1), QRect(QPoint(0, 0), upright.size()), upright), "");
    zoom.close();
  }
};

TEST_F(PhonePhotos, EachOfTheEightExifOrientationsIsShownUpright) {
  const std::string stored = Encoded(Pattern(), "jpeg");
  for (int orientation = 1; orientation <= 8; ++orientation) {
    for (const bool bigEndian : {false, true}) {
      const std::string file = exif_segment::WithExif(
          stored, {orientation, "2025:05:03 06:15:12", "+09:00", "", bigEndian});
      const QImage upright = UprightByQt(file);
      // Lying on its side from 5 on: the upright picture is three blocks wide, four high.
      ASSERT_EQ(upright.size(),
                orientation >= 5 ? QSize(3 * kBlock, 4 * kBlock) : QSize(4 * kBlock, 3 * kBlock));
      ExpectUpright("turned-" + std::to_string(orientation) + (bigEndian ? "-mm" : "-ii") + ".jpg",
                    file, upright);
    }
  }
}

TEST_F(PhonePhotos, AGreyTurnedJpegIsShownUpright) {
  const std::string stored = Encoded(Pattern().convertToFormat(QImage::Format_Grayscale8), "jpeg");
  const std::string file = exif_segment::WithExif(stored, {6});
  ExpectUpright("grey.jpeg", file, UprightByQt(file));
}

TEST(Orientation, TheFirstStoredRowsFillTheSideTheCameraSaysIsTheirs) {
  // A stored picture of 4 x 3 whose first row was decoded: where that row stands upright.
  const QSize stored(4, 3);
  const QRect expected[] = {
      {},            // (no orientation 0)
      {0, 0, 4, 1},  // 1: the top
      {0, 0, 4, 1},  // 2: the top, mirrored
      {0, 2, 4, 1},  // 3: turned half round: the bottom
      {0, 2, 4, 1},  // 4: mirrored upside down: the bottom
      {0, 0, 1, 4},  // 5: the left side
      {2, 0, 1, 4},  // 6: turned a quarter clockwise: the right side
      {2, 0, 1, 4},  // 7: the right side
      {0, 0, 1, 4},  // 8: turned a quarter anticlockwise: the left side
  };
  for (int orientation = 1; orientation <= 8; ++orientation) {
    EXPECT_EQ(orientation::UprightPartOfRows(1, stored, orientation), expected[orientation])
        << orientation;
    EXPECT_EQ(orientation::UprightPartOfRows(3, stored, orientation),
              QRect(QPoint(0, 0), orientation::UprightSize(stored, orientation)))
        << orientation;
  }
  EXPECT_TRUE(orientation::UprightPartOfRows(0, stored, 6).isEmpty());
}

TEST_F(PhonePhotos, AHeifFileIsShownWithTheTurnItCarries) {
  ASSERT_TRUE(heif_encoding::CanEncode()) << "libheif has no HEVC encoder";
  const QImage stored = Pattern();
  for (const int orientation : {1, 2, 3, 5, 6, 8}) {
    const std::string heif = heif_encoding::Encode(stored, orientation);
    ASSERT_FALSE(heif.empty());
    // The same turn written as Exif into a JPEG, as Qt's reader shows it.
    const QImage upright =
        UprightByQt(exif_segment::WithExif(Encoded(stored, "jpeg"), {orientation}));
    ExpectUpright("turned-" + std::to_string(orientation) + (orientation % 2 ? ".heic" : ".HEIF"),
                  heif, upright);
  }
}

TEST_F(PhonePhotos, PngAndWebpFilesAreShownAsStored) {
  const QImage pattern = Pattern();
  ExpectUpright("screen.png", Encoded(pattern, "png"), pattern);
  ExpectUpright("fish.WebP", Encoded(pattern, "webp"), pattern);
  // Transparency is dropped: the colours stand as they are.
  ExpectUpright("alpha.png", Encoded(pattern.convertToFormat(QImage::Format_ARGB32), "png"),
                pattern);
}

std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char byte : bytes) {
    crc ^= static_cast<unsigned char>(byte);
    for (int bit = 0; bit < 8; ++bit)
      crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
  }
  return ~crc;
}

void PutBigEndian(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<char>(value >> (24 - 8 * i) & 0xFF);
}

// A PNG whose header claims `width` x `height` with one tiny chunk of image data.
std::string PngClaiming(std::uint32_t width, std::uint32_t height) {
  QImage small(8, 8, QImage::Format_RGB32);
  small.fill(Qt::blue);
  std::string png = Encoded(small, "png");
  // IHDR's type and data stand at bytes 12 to 28, its width and height first; then its CRC.
  PutBigEndian(png, 16, width);
  PutBigEndian(png, 20, height);
  PutBigEndian(png, 29, Crc32(std::string_view(png).substr(12, 17)));
  return png;
}

// The HEIF file with its image's stated size (its "ispe" property) replaced.
std::string HeifClaiming(std::string heif, std::uint32_t width, std::uint32_t height) {
  const std::size_t ispe = heif.find("ispe");
  if (ispe == std::string::npos) return {};
  PutBigEndian(heif, ispe + 8, width);
  PutBigEndian(heif, ispe + 12, height);
  return heif;
}

TEST_F(PhonePhotos, DamagedAndHugePhotosFailNamingTheFileAndTheOldPictureStays) {
  const std::string heif = heif_encoding::Encode(Pattern(), 6);
  const std::string png = Encoded(Pattern(), "png");
  const std::string webp = Encoded(Pattern(), "webp");
  const std::string damaged = Cp932(" は壊れているか, 読めない形式です");
  const std::string tooLarge = Cp932(" は大きすぎるため表示できません（5000 万画素まで）");
  // A lossless WebP header of 16384 x 16384 with nothing behind it.
  const std::string hugeWebp =
      std::string("RIFF\x19\0\0\0WEBPVP8L\x0D\0\0\0\x2F\xFF\xFF\xFF\x0F", 25) +
      std::string(8, '\0');
  struct Case {
    std::string name, bytes, ending;
  };
  const std::vector<Case> cases{
      {"text.heic", "not a picture, only some text\r\n", damaged},
      {"empty.heif", "", damaged},
      {"cut.heic", heif.substr(0, heif.size() / 2), damaged},
      {"boxes-only.heic", heif.substr(0, 40), damaged},
      {"text.png", "not a picture", damaged},
      {"empty.png", "", damaged},
      {"cut.png", png.substr(0, 30), damaged},
      {"text.webp", "RIFF\x10\0\0\0WEBPVP8 ", damaged},
      {"cut.webp", webp.substr(0, 40), damaged},
      {"huge.png", PngClaiming(20000, 20000), tooLarge},
      {"wide.png", PngClaiming(60000, 1000), tooLarge},
      {"huge.webp", hugeWebp, tooLarge},
      {"huge.heic", HeifClaiming(heif, 6000, 6000),
       Cp932(" は大きすぎるため表示できません（3500 万画素まで）")},
      {"beyond-any-camera.heic", HeifClaiming(heif, 40000, 40000), damaged},
      {"flat-claim.heic", HeifClaiming(heif, 5000, 5000),
       Cp932(" は画素数に比べてデータが少なすぎるため表示できません")},
  };
  const picture_test::ReportedFailures reported;
  PictureControl control;
  control.resize(100, 100);
  folder.Write("before.png", png);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write(c.name, c.bytes);
    control.Picture().LoadFromFile(folder.Path("before.png"));
    EXPECT_EQ(FailureText([&] { control.Picture().LoadFromFile(folder.Path(c.name)); }),
              Cp932("画像ファイル ") + folder.Path(c.name) + c.ending);
    EXPECT_EQ(control.Picture().FilePath(), folder.Path("before.png"));
    EXPECT_EQ(control.Picture().Width(), 4 * kBlock);
  }
}

TEST_F(PhonePhotos, AStopSignalGivesAHeifDecodingUpAtOnce) {
  const std::string heif = heif_encoding::Encode(Pattern(), 6);
  {
    StopSignals stopSignals;
    std::raise(SIGTERM);
    ASSERT_TRUE(StopSignals::StopRequested());
    // Given up without a failure: the run is ending, and nothing is shown.
    EXPECT_TRUE(DecodeHeif(ByteBuffer(heif), "a.heic").isNull());
  }
  EXPECT_EQ(DecodeHeif(ByteBuffer(heif), "a.heic").size(), QSize(3 * kBlock, 4 * kBlock));
}

}  // namespace
