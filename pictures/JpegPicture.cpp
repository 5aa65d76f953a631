/*
 * Keeps a JPEG file's bytes, reading its header and Exif orientation when constructed. It decodes
 * once, at the first PrepareForDrawing, into upright pixels that Size and Draw use from then on,
 * and raises any decoding failure only that one time.
 */
#include "pictures/JpegPicture.h"

#include <utility>

#include "pictures/ExifReader.h"
#include "pictures/Orientation.h"
#include "pictures/PixelDrawing.h"

JpegPicture::JpegPicture(ByteBuffer file)
    : bytes_(std::move(file)),
      header_(bytes_.Empty() ? JpegHeader() : ReadJpegHeader(bytes_.View())),
      orientation_(ReadJpegExif(AsBytes(bytes_.View())).orientation) {}

QSize JpegPicture::Size() const {
  return decoded_ ? pixels_.size()
                  : orientation::UprightSize(QSize(header_.width, header_.height), orientation_);
}

void JpegPicture::PrepareForDrawing() {
  if (decoded_) return;
  JpegDecoding decoding = DecodeJpeg(bytes_.View(), orientation_);
  // The run is ending: draw nothing and let the end come without a box.
  if (decoding.abandoned) return;
  // Set before the throw, so a failed decoding is never retried and the rows decoded before the
  // failure stay drawable.
  decoded_ = true;
  pixels_ = std::move(decoding.image);
  if (decoding.failure) throw *decoding.failure;
}

void JpegPicture::Draw(QPainter& painter, const QRect& destination) const {
  drawing_.Draw(painter, destination, pixels_);
}
