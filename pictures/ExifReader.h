#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

// The few facts of a photo's Exif data the program uses. Positions (GPS) are never read, so
// that nothing built from these facts can give a fishing spot away.
struct ExifFacts {
  // How the stored pixels are turned to stand upright: 1 (as stored) to 8.
  int orientation = 1;
  // DateTimeOriginal as written, "YYYY:MM:DD HH:MM:SS"; none when absent or not a real
  // date and time (cameras write blanks or zeros when they do not know).
  std::optional<std::string> takenAt;
  // OffsetTimeOriginal, "+09:00" or "-05:30".
  std::optional<std::string> takenAtOffset;
  // Offset and length of the embedded JPEG thumbnail within the bytes given.
  std::optional<std::pair<std::size_t, std::size_t>> thumbnail;
};

// Both read any bytes without failing and without reading outside them; the work is a few
// directories of the Exif block, whatever the bytes claim. Absent or damaged facts stay at
// their defaults.

// The Exif data of a JPEG file (its APP1 "Exif" segment before the image data).
ExifFacts ReadJpegExif(std::span<const std::uint8_t> jpegFile);

// A TIFF-structured Exif block: from the TIFF header on, or after "Exif\0\0", or as a HEIF file
// carries it (a 4-byte big-endian offset to the TIFF header first).
ExifFacts ReadTiffExif(std::span<const std::uint8_t> exifBlock);

// The bytes of a text as the readers take them.
inline std::span<const std::uint8_t> AsBytes(std::string_view bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}
