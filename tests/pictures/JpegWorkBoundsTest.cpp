#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>

#include "app/StopSignals.h"
#include "bench/CraftedJpeg.h"
#include "pictures/JpegDecoder.h"
#include "pictures/JpegPicture.h"
#include "pictures/PictureControl.h"
#include "platform/MessageText.h"
#include "tests/pictures/PictureTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace picture_test;

std::string ProgressiveJpeg(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x ^ y) & 0xFF));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(true);
  writer.write(image);
  return bytes.toStdString();
}

// Files whose scans walk the frame's blocks over and over are refused once they go beyond
// what any honest file needs; nothing of them is kept, and the failure is reported once.
TEST(JpegWorkBounds, FilesOfEndlessScansAreRefusedWithAClearMessage) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      // A small frame: its 600 scans cost little each, but no honest file has so many.
      {"many-scans.jpg", crafted_jpeg::ManyEmptyScans(64, 64, 7000),
       "JPEG イメージのスキャンが 500 個を超えています"},
      // A larger frame: 200 scans that each walk its 62,500 luminance blocks again.
      {"much-work.jpg", crafted_jpeg::ManyEmptyScans(2000, 2000, 14000),
       "JPEG イメージの復号に手間がかかりすぎます"},
  };
  const TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write(c.name, c.bytes);
    ReportedFailures reported;
    PictureControl control;
    control.resize(64, 64);
    control.Picture().LoadFromFile(folder.Path(c.name));
    EXPECT_TRUE(reported.Messages().empty());
    Shown(control);
    Shown(control);
    ASSERT_EQ(reported.Messages().size(), 1u);
    EXPECT_EQ(reported.Messages()[0], Cp932(c.message));
    EXPECT_EQ(control.Picture().Width(), 0);
  }
}

// Within the bounds, files of many scans still draw whole: a standard progressive photograph
// and one whose real scans are sent again and again.
TEST(JpegWorkBounds, FilesWithinTheBoundsDrawWhole) {
  struct Case {
    const char* name;
    std::string bytes;
    int side;
  };
  const Case cases[] = {
      {"progressive.jpg", ProgressiveJpeg(640, 640), 640},
      {"repeated.jpg", crafted_jpeg::RepeatedRealScans(1024, 1024, 25000), 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JpegDecoding decoding = DecodeJpeg(c.bytes);
    EXPECT_FALSE(decoding.failure) << decoding.failure->Message();
    EXPECT_FALSE(decoding.abandoned);
    EXPECT_EQ(decoding.image.size(), QSize(c.side, c.side));
  }
}

// Flat progressive frames pass the header's pixels-per-byte rule, yet their image and the
// library's coefficients together would take far more memory than a picture may: the
// decoding fails before the image is made, while a flat frame of a 24-megapixel photograph,
// whose both fit, still draws whole.
TEST(JpegWorkBounds, FlatHugeFramesStayWithinTheMemoryBound) {
  struct Case {
    const char* name;
    std::string bytes;
    QSize drawn;  // 0 x 0 (no image) when the decoding fails
    const char* message;
  };
  const Case cases[] = {
      // Two real DC scans in 1,000,000 bytes: the image alone is over the bound.
      {"11000 x 11000", crafted_jpeg::RepeatedRealScans(11000, 11000, 1000000), QSize(0, 0),
       "JPEG エラー #54"},
      // The image fits, but not with the coefficients the scans are gathered in.
      {"8000 x 8000", crafted_jpeg::RepeatedRealScans(8000, 8000, 400000), QSize(0, 0),
       "JPEG エラー #49"},
      {"6000 x 4000", crafted_jpeg::RepeatedRealScans(6000, 4000, 80000), QSize(6000, 4000), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NO_THROW(ReadJpegHeader(c.bytes));
    const JpegDecoding decoding = DecodeJpeg(c.bytes);
    EXPECT_FALSE(decoding.abandoned);
    EXPECT_EQ(decoding.image.size(), c.drawn);
    if (c.drawn.isEmpty()) {
      ASSERT_TRUE(decoding.failure);
      EXPECT_EQ(decoding.failure->Message(), Cp932(c.message));
    } else {
      EXPECT_FALSE(decoding.failure) << decoding.failure->Message();
    }
  }
}

// A stop signal gives the decoding up without a failure, so that the end of the run follows
// at once; the picture is not marked as decoded, and decodes whole once no stop is pending.
TEST(JpegWorkBounds, AStopSignalGivesTheDecodingUpWithoutAFailure) {
  const std::string bytes = ProgressiveJpeg(320, 240);
  JpegPicture picture{ByteBuffer(bytes)};
  {
    StopSignals stopSignals;
    EXPECT_FALSE(StopSignals::StopRequested());
    std::raise(SIGTERM);
    EXPECT_TRUE(StopSignals::StopRequested());
    const JpegDecoding decoding = DecodeJpeg(bytes);
    EXPECT_TRUE(decoding.abandoned);
    EXPECT_FALSE(decoding.failure);
    EXPECT_TRUE(decoding.image.isNull());
    EXPECT_NO_THROW(picture.PrepareForDrawing());
  }
  EXPECT_FALSE(StopSignals::StopRequested());
  const std::uint64_t before = JpegDecodingsSoFar();
  EXPECT_NO_THROW(picture.PrepareForDrawing());
  EXPECT_NO_THROW(picture.PrepareForDrawing());
  EXPECT_EQ(JpegDecodingsSoFar(), before + 1);
  EXPECT_EQ(picture.Size(), QSize(320, 240));
  const JpegDecoding decoding = DecodeJpeg(bytes);
  EXPECT_FALSE(decoding.abandoned);
  EXPECT_EQ(decoding.image.size(), QSize(320, 240));
}

}  // namespace
