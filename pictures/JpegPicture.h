#pragma once

#include <QImage>

#include <string_view>

#include "pictures/JpegDecoder.h"
#include "pictures/LoadedPicture.h"
#include "pictures/PixelDrawing.h"
#include "platform/ByteBuffer.h"

// A JPEG image: all its bytes, its header and its Exif orientation at load, its pixels decoded
// upright at the first drawing and kept from then on. Its size is the upright size. A decoding
// failure is raised once; afterwards the picture draws (and reports the size of) whatever was
// decoded before it.
class JpegPicture : public LoadedPicture {
 public:
  // A file of no bytes loads; its decoding fails.
  explicit JpegPicture(ByteBuffer file);

  QSize Size() const override;
  void PrepareForDrawing() override;
  void Draw(QPainter& painter, const QRect& destination) const override;

 private:
  ByteBuffer bytes_;
  JpegHeader header_;
  int orientation_;
  bool decoded_ = false;
  QImage pixels_;
  mutable PixelDrawing drawing_;  // a cache of the last resampling
};
