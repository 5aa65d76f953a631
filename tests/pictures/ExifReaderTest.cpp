#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pictures/ExifReader.h"
#include "tests/support/ExifSegment.h"

namespace {

std::span<const std::uint8_t> Span(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Start, an empty comment segment, the start of the image data and the end.
const std::string kJpegShell("\xFF\xD8\xFF\xFE\x00\x02\xFF\xDA\x00\x02\xFF\xD9", 12);
const std::string kThumbnail("\xFF\xD8thumbnail\xFF\xD9", 13);

TEST(ExifReader, ReadsTheFactsInBothByteOrders) {
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    const exif_segment::Facts written{6, "2025:05:03 06:15:12", "+09:00", kThumbnail, bigEndian};
    const std::string file = exif_segment::WithExif(kJpegShell, written);
    const ExifFacts facts = ReadJpegExif(Span(file));
    EXPECT_EQ(facts.orientation, 6);
    EXPECT_EQ(facts.takenAt, "2025:05:03 06:15:12");
    EXPECT_EQ(facts.takenAtOffset, "+09:00");
    ASSERT_TRUE(facts.thumbnail);
    EXPECT_EQ(file.substr(facts.thumbnail->first, facts.thumbnail->second), kThumbnail);

    // The same block as a HEIF file carries it, with and without the name before it.
    const std::string tiff = exif_segment::TiffBlock(written);
    for (const std::string& block :
         {tiff, std::string("Exif\0\0", 6) + tiff, std::string("\0\0\0\0", 4) + tiff,
          std::string("\0\0\0\6Exif\0\0", 10) + tiff, std::string("\0\0\0\0Exif\0\0", 10) + tiff}) {
      const ExifFacts heif = ReadTiffExif(Span(block));
      EXPECT_EQ(heif.orientation, 6);
      EXPECT_EQ(heif.takenAt, "2025:05:03 06:15:12");
      ASSERT_TRUE(heif.thumbnail);
      EXPECT_EQ(block.substr(heif.thumbnail->first, heif.thumbnail->second), kThumbnail);
    }
  }
}

TEST(ExifReader, KeepsTheDefaultsForWhatIsAbsentOrNotPlausible) {
  struct Case {
    const char* what;
    exif_segment::Facts written;
    int orientation;
    std::optional<std::string> takenAt, offset;
  };
  const std::vector<Case> cases{
      {"nothing", {}, 1, std::nullopt, std::nullopt},
      {"orientation 0", {0}, 1, std::nullopt, std::nullopt},
      {"orientation 9", {9}, 1, std::nullopt, std::nullopt},
      {"each of the eight", {8}, 8, std::nullopt, std::nullopt},
      {"a blank date", {1, "    :  :     :  :  "}, 1, std::nullopt, std::nullopt},
      {"a date of zeros", {1, "0000:00:00 00:00:00"}, 1, std::nullopt, std::nullopt},
      {"a month 13", {1, "2025:13:01 00:00:00"}, 1, std::nullopt, std::nullopt},
      {"a short date", {1, "2025:05:03 06:15"}, 1, std::nullopt, std::nullopt},
      {"an offset without sign",
       {1, "2025:05:03 06:15:12", "09:00"},
       1,
       "2025:05:03 06:15:12",
       std::nullopt},
      {"a western offset",
       {1, "2025:05:03 06:15:12", "-05:30"},
       1,
       "2025:05:03 06:15:12",
       "-05:30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ExifFacts facts = ReadJpegExif(Span(exif_segment::WithExif(kJpegShell, c.written)));
    EXPECT_EQ(facts.orientation, c.orientation);
    EXPECT_EQ(facts.takenAt, c.takenAt);
    EXPECT_EQ(facts.takenAtOffset, c.offset);
    EXPECT_FALSE(facts.thumbnail);
  }
}

TEST(ExifReader, ReadsNothingOutsideTheBytesOfDamagedData) {
  const exif_segment::Facts written{3, "2025:05:03 06:15:12", "+09:00", kThumbnail};
  const std::string file = exif_segment::WithExif(kJpegShell, written);
  // Every shortening of the file, and every byte of the Exif data set to each extreme: each
  // copy is read from a buffer of its own size, so that the sanitizer sees any read beyond.
  for (std::size_t length = 0; length <= file.size(); ++length) {
    const std::vector<std::uint8_t> cut(file.begin(), file.begin() + length);
    const ExifFacts facts = ReadJpegExif(cut);
    if (facts.thumbnail) {
      EXPECT_LE(facts.thumbnail->first + facts.thumbnail->second, length);
    }
  }
  for (std::size_t at = 2; at < file.size(); ++at) {
    for (const std::uint8_t value : {0x00, 0x01, 0x7F, 0xFF}) {
      std::vector<std::uint8_t> damaged(file.begin(), file.end());
      damaged[at] = value;
      const ExifFacts facts = ReadJpegExif(damaged);
      EXPECT_GE(facts.orientation, 1);
      EXPECT_LE(facts.orientation, 8);
      if (facts.thumbnail) {
        EXPECT_LE(facts.thumbnail->first + facts.thumbnail->second, file.size());
      }
    }
  }
  EXPECT_EQ(ReadTiffExif({}).orientation, 1);
  EXPECT_EQ(ReadJpegExif({}).orientation, 1);
  // A HEIF offset pointing beyond the block.
  const std::string far("\x7F\xFF\xFF\xFFII*\0", 8);
  EXPECT_FALSE(ReadTiffExif(Span(far)).takenAt);
}

TEST(ExifReader, NeverReadsThePositionDirectory) {
  // A first directory whose only entry points at a GPS directory holding a date-shaped text:
  // the reader must not take anything from there.
  std::string block("II*\0\x08\0\0\0", 8);
  block += std::string("\x01\0", 2) + std::string("\x25\x88\x04\0\x01\0\0\0\x1A\0\0\0", 12) +
           std::string(4, '\0');
  block += std::string("\x01\0", 2) + std::string("\x03\x90\x02\0\x14\0\0\0\x2C\0\0\0", 12) +
           std::string(4, '\0') + "2025:05:03 06:15:12" + '\0';
  EXPECT_FALSE(ReadTiffExif(Span(block)).takenAt);
}

}  // namespace
