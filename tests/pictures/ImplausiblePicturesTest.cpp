#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pictures/LoadedPicture.h"
#include "pictures/PictureLoader.h"
#include "platform/MessageText.h"
#include "tests/pictures/PictureTestSupport.h"
#include "tests/support/FailureText.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace picture_test;

std::string JpegOf(const QImage& image, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  writer.write(image);
  return bytes.toStdString();
}

// A small JPEG whose frame header claims `width` x `height`, cut a few bytes into its data.
std::string ClaimingJpeg(int width, int height) {
  QImage image(16, 16, QImage::Format_Grayscale8);
  image.fill(100);
  std::string jpeg = JpegOf(image, 50);
  const std::size_t frame = jpeg.find("\xFF\xC0");
  jpeg.replace(frame + 5, 4,
               Bytes({static_cast<unsigned>(height >> 8), static_cast<unsigned>(height & 0xFF),
                      static_cast<unsigned>(width >> 8), static_cast<unsigned>(width & 0xFF)}));
  return jpeg.substr(0, jpeg.find("\xFF\xDA") + 20);
}

// A run-length bitmap of 16384 x 16383 in about a kilobyte: rows ended at once, then the end.
std::string ClaimingRunLengthBitmap() {
  std::string codes;
  for (int row = 0; row < 10; ++row)
    codes += Bytes({2, 7, 0, 0});
  codes += Bytes({0, 1});
  return BitmapFile(16384, 16383, 8, codes, std::vector<std::uint32_t>(256, 0xFF0000), 1);
}

// Files of a few hundred bytes that claim hundreds of megapixels are refused at the load,
// before anything of their size is allocated, with their kind's message.
TEST(ImplausiblePictures, AFewBytesClaimingAHugePictureAreRefusedAtTheLoad) {
  struct Fixture {
    std::string name, bytes, message;
  };
  const Fixture fixtures[] = {
      {"claims.jpeg", ClaimingJpeg(16383, 16383), "JPEG エラー #41"},
      {"claims.jpg", ClaimingJpeg(4000, 3000), "JPEG エラー #41"},
      {"claims.bmp", ClaimingRunLengthBitmap(), "ビットマップイメージが不正です"},
  };
  const TempFolder folder;
  for (const Fixture& f : fixtures) {
    EXPECT_LT(f.bytes.size(), 2000u) << f.name;
    folder.Write(f.name, f.bytes);
    EXPECT_EQ(FailureText([&] { LoadPicture(folder.Path(f.name)); }), Cp932(f.message)) << f.name;
  }
  // Below a megapixel any claim is taken at its word.
  folder.Write("small.jpeg", ClaimingJpeg(1024, 1024));
  EXPECT_EQ(LoadPicture(folder.Path("small.jpeg"))->Size(), QSize(1024, 1024));
}

// Only the coded data counts: bytes after the image's end marker are no part of it.
TEST(ImplausiblePictures, BytesAfterTheEndOfAJpegDoNotMakeItsClaimPlausible) {
  std::string padded = ClaimingJpeg(16383, 16383) + "\xFF\xD9";
  padded += std::string(600000, '\0');
  const TempFolder folder;
  folder.Write("padded.jpeg", padded);
  EXPECT_EQ(FailureText([&] { LoadPicture(folder.Path("padded.jpeg")); }),
            Cp932("JPEG エラー #41"));
}

// Pictures that are what they claim still load, however large: a plain 12-megapixel photo of
// one colour (the least data a JPEG of its size can have) and a run-length bitmap of a
// megapixel in a few bytes.
TEST(ImplausiblePictures, PicturesThatHoldWhatTheyClaimStillLoad) {
  QImage grey(4000, 3000, QImage::Format_RGB32);
  grey.fill(qRgb(90, 120, 150));
  const TempFolder folder;
  folder.Write("plain.jpeg", JpegOf(grey, 90));
  EXPECT_EQ(LoadPicture(folder.Path("plain.jpeg"))->Size(), QSize(4000, 3000));
  folder.Write("black.bmp", BitmapFile(1024, 1024, 8, Bytes({0, 1}), {0xFFFFFF}, 1));
  const std::unique_ptr<LoadedPicture> black = LoadPicture(folder.Path("black.bmp"));
  EXPECT_EQ(black->Size(), QSize(1024, 1024));
}

}  // namespace
