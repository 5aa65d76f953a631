#pragma once

#include <string_view>

#include "pictures/PixelsPicture.h"

// A bitmap file: decoded when it is read; a file of no bytes is an empty 0 x 0 bitmap.
class BitmapPicture : public PixelsPicture {
 public:
  // Fails with the messages of the bitmap reader ("BM" and the plane count checked here).
  explicit BitmapPicture(std::string_view file);
};
