#pragma once

#include <QImage>

#include <cstdint>
#include <string_view>

#include "pictures/ExifReader.h"
#include "pictures/PhotoDecoding.h"
#include "platform/ByteBuffer.h"

// A HEIF file (.heic, .heif) through libheif: its primary image decoded upright, with the
// rotation and mirroring the file carries, into 32-bit RGB (transparency dropped). Fails with
// the messages of photo_decoding, naming `path`, for damaged data, a coding libheif cannot
// read, a picture beyond the pixel bound and one of far more pixels than its bytes could hold
// for a photo; libheif's own limits refuse files that claim sides beyond any camera's before
// it allocates for them. A stop signal gives the decoding up within a fraction of a second:
// the image is then null.
// `mostPixels` lowers the bound for a search that wants no large honest picture.
QImage DecodeHeif(ByteBuffer file, std::string_view path,
                  std::int64_t mostPixels = photo_decoding::kMostHeifPixels);

// What a list of photos shows of a HEIF file, read with the same limits: the Exif facts of its
// primary image (when it was taken; its turn is libheif's to apply) and the thumbnail the file
// carries, upright, or none. Never fails: damaged data gives no facts and no thumbnail.
struct HeifPreview {
  ExifFacts exif;
  QImage thumbnail;
};
HeifPreview ReadHeifPreview(std::string_view bytes);
