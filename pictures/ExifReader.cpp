#include "pictures/ExifReader.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint16_t kOrientation = 0x0112;
constexpr std::uint16_t kExifDirectory = 0x8769;
constexpr std::uint16_t kTakenAt = 0x9003;        // DateTimeOriginal
constexpr std::uint16_t kTakenAtOffset = 0x9011;  // OffsetTimeOriginal
constexpr std::uint16_t kThumbnailStart = 0x0201;
constexpr std::uint16_t kThumbnailLength = 0x0202;

constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kAscii = 2;

constexpr std::size_t kEntrySize = 12;

// The TIFF structure: its byte order and bounds-checked reads of it. A read outside gives 0.
class Tiff {
 public:
  explicit Tiff(Bytes bytes) : bytes_(bytes) {}

  // True when the bytes start with a TIFF header; sets the byte order.
  bool ReadHeader() {
    if (bytes_.size() < 8) return false;
    if (bytes_[0] == 'I' && bytes_[1] == 'I') {
      bigEndian_ = false;
    } else if (bytes_[0] == 'M' && bytes_[1] == 'M') {
      bigEndian_ = true;
    } else {
      return false;
    }
    return U16(2) == 42;
  }

  std::uint32_t FirstDirectory() const { return U32(4); }

  bool Holds(std::uint64_t offset, std::uint64_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }

  std::uint16_t U16(std::uint64_t at) const {
    if (!Holds(at, 2)) return 0;
    const unsigned a = bytes_[at], b = bytes_[at + 1];
    return static_cast<std::uint16_t>(bigEndian_ ? a << 8 | b : b << 8 | a);
  }

  std::uint32_t U32(std::uint64_t at) const {
    if (!Holds(at, 4)) return 0;
    const std::uint32_t high = U16(bigEndian_ ? at : at + 2);
    const std::uint32_t low = U16(bigEndian_ ? at + 2 : at);
    return high << 16 | low;
  }

  std::string_view Text(std::uint64_t at, std::uint64_t length) const {
    if (!Holds(at, length)) return {};
    const auto* start = reinterpret_cast<const char*>(bytes_.data() + at);
    const std::string_view text(start, length);
    return text.substr(0, text.find('\0'));
  }

 private:
  Bytes bytes_;
  bool bigEndian_ = false;
};

// One entry of a directory: its tag, type, count and where its value stands.
struct Entry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  std::uint64_t valueAt = 0;  // inline in the entry when it fits in four bytes
};

std::uint64_t TypeSize(std::uint16_t type) {
  switch (type) {
    case kShort:
      return 2;
    case kLong:
      return 4;
    default:
      return 1;
  }
}

// Calls `visit` for each entry of the directory at `offset` that lies inside the block; a
// directory cannot claim more entries than its bytes hold.
template <typename Visit>
void ForEachEntry(const Tiff& tiff, std::uint64_t offset, Visit&& visit) {
  const std::uint16_t count = tiff.U16(offset);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t at = offset + 2 + i * kEntrySize;
    if (!tiff.Holds(at, kEntrySize)) return;
    Entry entry{tiff.U16(at), tiff.U16(at + 2), tiff.U32(at + 4), at + 8};
    if (std::uint64_t{entry.count} * TypeSize(entry.type) > 4) entry.valueAt = tiff.U32(at + 8);
    visit(entry);
  }
}

// The offset of the directory that follows the one at `offset`; 0 when there is none.
std::uint32_t NextDirectory(const Tiff& tiff, std::uint64_t offset) {
  return tiff.U32(offset + 2 + std::uint64_t{tiff.U16(offset)} * kEntrySize);
}

std::optional<std::uint32_t> Number(const Tiff& tiff, const Entry& entry) {
  if (entry.count != 1) return std::nullopt;
  if (entry.type == kShort) return tiff.U16(entry.valueAt);
  if (entry.type == kLong) return tiff.U32(entry.valueAt);
  return std::nullopt;
}

bool Digits(std::string_view text, std::size_t at, std::size_t count, int least, int most) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return value >= least && value <= most;
}

// "YYYY:MM:DD HH:MM:SS" with a real month, day and time.
bool IsDateTime(std::string_view text) {
  return text.size() == 19 && text[4] == ':' && text[7] == ':' && text[10] == ' ' &&
         text[13] == ':' && text[16] == ':' && Digits(text, 0, 4, 1, 9999) &&
         Digits(text, 5, 2, 1, 12) && Digits(text, 8, 2, 1, 31) && Digits(text, 11, 2, 0, 23) &&
         Digits(text, 14, 2, 0, 59) && Digits(text, 17, 2, 0, 60);
}

// "+HH:MM" or "-HH:MM", within the offsets clocks use.
bool IsOffset(std::string_view text) {
  return text.size() == 6 && (text[0] == '+' || text[0] == '-') && text[3] == ':' &&
         Digits(text, 1, 2, 0, 14) && Digits(text, 4, 2, 0, 59);
}

std::optional<std::string> AsciiValue(const Tiff& tiff, const Entry& entry,
                                      bool (*valid)(std::string_view)) {
  if (entry.type != kAscii) return std::nullopt;
  const std::string_view text = tiff.Text(entry.valueAt, entry.count);
  if (!valid(text)) return std::nullopt;
  return std::string(text);
}

// Reads the three directories that hold the facts: the first (orientation, and where the
// Exif directory is), the Exif directory (the time taken) and the second (the thumbnail).
// The thumbnail's place is given from the start of `tiffBytes`, plus `tiffStart`.
ExifFacts ReadTiff(Bytes tiffBytes, std::size_t tiffStart) {
  ExifFacts facts;
  Tiff tiff(tiffBytes);
  if (!tiff.ReadHeader()) return facts;
  const std::uint32_t first = tiff.FirstDirectory();
  std::uint32_t exifDirectory = 0;
  ForEachEntry(tiff, first, [&](const Entry& entry) {
    if (entry.tag == kOrientation) {
      const std::optional<std::uint32_t> value = Number(tiff, entry);
      if (value && *value >= 1 && *value <= 8) facts.orientation = static_cast<int>(*value);
    } else if (entry.tag == kExifDirectory) {
      exifDirectory = Number(tiff, entry).value_or(0);
    }
  });
  if (exifDirectory != 0) {
    ForEachEntry(tiff, exifDirectory, [&](const Entry& entry) {
      if (entry.tag == kTakenAt) facts.takenAt = AsciiValue(tiff, entry, IsDateTime);
      if (entry.tag == kTakenAtOffset) facts.takenAtOffset = AsciiValue(tiff, entry, IsOffset);
    });
  }
  const std::uint32_t second = NextDirectory(tiff, first);
  if (second != 0) {
    std::optional<std::uint32_t> start, length;
    ForEachEntry(tiff, second, [&](const Entry& entry) {
      if (entry.tag == kThumbnailStart) start = Number(tiff, entry);
      if (entry.tag == kThumbnailLength) length = Number(tiff, entry);
    });
    // Only a thumbnail that lies wholly inside the block and starts like a JPEG file.
    if (start && length && *length >= 2 && tiff.Holds(*start, *length) &&
        tiffBytes[*start] == 0xFF && tiffBytes[*start + 1] == 0xD8) {
      facts.thumbnail = std::pair<std::size_t, std::size_t>(tiffStart + *start, *length);
    }
  }
  return facts;
}

constexpr std::array<std::uint8_t, 6> kExifName{'E', 'x', 'i', 'f', 0, 0};

bool StartsWithExifName(Bytes bytes) {
  return bytes.size() >= kExifName.size() &&
         std::equal(kExifName.begin(), kExifName.end(), bytes.begin());
}

// Markers that stand alone, without a length: TEM, the restart markers, SOI and EOI.
bool StandsAlone(std::uint8_t marker) {
  return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

// Segments looked at before the image data: far more than any camera writes.
constexpr int kMostSegments = 1024;

}  // namespace

ExifFacts ReadJpegExif(std::span<const std::uint8_t> file) {
  if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8) return {};
  std::size_t at = 2;
  for (int segment = 0; segment < kMostSegments; ++segment) {
    // Fill bytes (0xFF) may stand before a marker.
    while (at < file.size() && file[at] == 0xFF && at + 1 < file.size() && file[at + 1] == 0xFF)
      ++at;
    if (at + 2 > file.size() || file[at] != 0xFF) return {};
    const std::uint8_t marker = file[at + 1];
    if (marker == 0xDA || marker == 0xD9) return {};  // the image data, or its end
    if (StandsAlone(marker)) {
      at += 2;
      continue;
    }
    if (at + 4 > file.size()) return {};
    const std::size_t length = std::size_t{file[at + 2]} << 8 | file[at + 3];
    if (length < 2 || length > file.size() - at - 2) return {};
    const Bytes content = file.subspan(at + 4, length - 2);
    if (marker == 0xE1 && StartsWithExifName(content)) {
      return ReadTiff(content.subspan(kExifName.size()), at + 4 + kExifName.size());
    }
    at += 2 + length;
  }
  return {};
}

ExifFacts ReadTiffExif(std::span<const std::uint8_t> block) {
  if (Tiff(block).ReadHeader()) return ReadTiff(block, 0);
  if (StartsWithExifName(block)) {
    return ReadTiff(block.subspan(kExifName.size()), kExifName.size());
  }
  if (block.size() < 4) return {};
  const std::uint64_t offset = std::uint64_t{block[0]} << 24 | std::uint64_t{block[1]} << 16 |
                               std::uint64_t{block[2]} << 8 | block[3];
  if (offset > block.size() - 4) return {};
  const std::size_t tiffStart = 4 + static_cast<std::size_t>(offset);
  // Some writers count the offset to "Exif\0\0", others to the TIFF header after it.
  const Bytes rest = block.subspan(tiffStart);
  if (StartsWithExifName(rest)) {
    return ReadTiff(rest.subspan(kExifName.size()), tiffStart + kExifName.size());
  }
  return ReadTiff(rest, tiffStart);
}
