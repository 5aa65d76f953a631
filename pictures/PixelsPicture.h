#pragma once

#include <QImage>

#include "pictures/LoadedPicture.h"
#include "pictures/PixelDrawing.h"

// A picture whose pixels were decoded when its file was read.
class PixelsPicture : public LoadedPicture {
 public:
  explicit PixelsPicture(QImage pixels) : pixels_(std::move(pixels)) {}

  QSize Size() const override { return pixels_.size(); }
  void Draw(QPainter& painter, const QRect& destination) const override {
    drawing_.Draw(painter, destination, pixels_);
  }

 private:
  QImage pixels_;
  mutable PixelDrawing drawing_;  // a cache of the last resampling
};
