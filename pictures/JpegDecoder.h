#pragma once

#include <QImage>

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/Failure.h"

// JPEG data through libjpeg. A fatal error of the library becomes the failure
// "JPEG エラー #%d" with the library's message code; its warnings are never shown.
struct JpegHeader {
  int width = 0;
  int height = 0;
  bool grayscale = false;
};

// Parses the header up to the start of the image data. A header that claims far more pixels
// than the coded data could hold fails as an image too big, before anything is allocated.
JpegHeader ReadJpegHeader(std::string_view bytes);

struct JpegDecoding {
  // RGB32 for colour data; for grayscale data 8-bit indexed with at most 236 grey levels.
  // After a failure, the rows decoded before it (null when there were none).
  QImage image;
  std::optional<Failure> failure;
  // A stop signal came: the decoding was given up without a failure and should not count.
  bool abandoned = false;
};

// Decodes at full size with the floating-point inverse transform and block smoothing,
// straight into the pixels of the image. The library's memory and the image together stay
// under 384 MB; beyond it the decoding fails with one of the library's out-of-memory codes
// before the image is made. Decoding stops after the last row: what follows the image is not read.
// A file whose scans would make the library walk the picture's blocks far more often than any
// honest file does fails before its pixels are made; a stop signal gives the decoding up.
// The pixels are placed upright as the Exif `orientation` (1 to 8) says; after a failure the
// image is the upright part the decoded rows fill.
JpegDecoding DecodeJpeg(std::string_view bytes, int orientation = 1);

// A small picture for a preview, made quickly: the library scales the image down by 2, 4 or 8
// to the smallest size whose longer side still reaches `longestSide` (or the least it can),
// with the same bounds of memory and work as DecodeJpeg. RGB32; null when nothing could be
// decoded or a stop signal came. It does not count as a decoding.
QImage DecodeJpegPreview(std::string_view bytes, int longestSide);

// How many decodings this process has run: a kept picture must not be decoded again.
std::uint64_t JpegDecodingsSoFar();
