/*
 * Checks the 14-byte file header and its "BM" signature, takes the pixel offset stored at byte 10,
 * and hands the bytes to the DIB decoder, whose image becomes the picture.
 */
#include "pictures/BitmapPicture.h"

#include "pictures/DibDecoder.h"
#include "pictures/LittleEndian.h"
#include "pictures/PictureFailures.h"
#include "platform/Failure.h"
#include "platform/MessageText.h"

namespace {

constexpr std::size_t kFileHeaderSize = 14;

QImage ReadBitmapFile(std::string_view file) {
  // An input of no bytes gives a null image instead of a failure.
  if (file.empty()) return {};
  if (file.size() < kFileHeaderSize) picture_failures::ShortStream();
  if (file.substr(0, 2) != "BM") throw Failure(Cp932("ビットマップイメージが不正です"));
  // The stated file size is not trusted: many writers get it wrong.
  const std::size_t pixels = little_endian::U32(file, 10);
  return DecodeDib({.bytes = file, .header = kFileHeaderSize, .pixels = pixels}).image;
}

}  // namespace

BitmapPicture::BitmapPicture(std::string_view file) : PixelsPicture(ReadBitmapFile(file)) {}
