#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Exif data as cameras write it, for photos made by tests, benchmarks and fuzz seeds: a TIFF
// block with a first directory (orientation, a pointer to the Exif directory), the Exif
// directory (time taken and its offset) and a second directory holding a JPEG thumbnail.
namespace exif_segment {

struct Facts {
  std::optional<int> orientation;
  std::optional<std::string> takenAt;        // "YYYY:MM:DD HH:MM:SS"
  std::optional<std::string> takenAtOffset;  // "+09:00"
  std::string thumbnail;                     // the bytes of a JPEG file, or none
  bool bigEndian = false;
};

namespace detail {

class Writer {
 public:
  explicit Writer(bool bigEndian) : bigEndian_(bigEndian) {}
  void U16(std::string& to, unsigned v) const {
    const char high = static_cast<char>(v >> 8 & 0xFF), low = static_cast<char>(v & 0xFF);
    to += bigEndian_ ? std::string{high, low} : std::string{low, high};
  }
  void U32(std::string& to, std::uint32_t v) const {
    U16(to, bigEndian_ ? v >> 16 : v & 0xFFFF);
    U16(to, bigEndian_ ? v & 0xFFFF : v >> 16);
  }

 private:
  bool bigEndian_;
};

struct Field {
  unsigned tag;
  unsigned type;  // 2 text, 3 short, 4 long
  std::uint32_t count;
  std::string value;  // the value's bytes, as written
};

// A directory at `at` whose long values follow it at once; `next` is the following one's offset.
inline std::string Directory(const Writer& w, std::uint32_t at, const std::vector<Field>& fields,
                             std::uint32_t next) {
  std::string entries, values;
  const std::uint32_t valuesAt = at + 2 + 12 * static_cast<std::uint32_t>(fields.size()) + 4;
  for (const Field& field : fields) {
    w.U16(entries, field.tag);
    w.U16(entries, field.type);
    w.U32(entries, field.count);
    if (field.value.size() <= 4) {
      entries += field.value + std::string(4 - field.value.size(), '\0');
    } else {
      w.U32(entries, valuesAt + static_cast<std::uint32_t>(values.size()));
      values += field.value;
    }
  }
  std::string directory;
  w.U16(directory, static_cast<unsigned>(fields.size()));
  directory += entries;
  w.U32(directory, next);
  return directory + values;
}

inline Field Text(unsigned tag, const std::string& text) {
  return {tag, 2, static_cast<std::uint32_t>(text.size() + 1), text + '\0'};
}

}  // namespace detail

// The TIFF block, from its header on.
inline std::string TiffBlock(const Facts& facts) {
  using namespace detail;
  const Writer w(facts.bigEndian);
  std::string header = facts.bigEndian ? "MM" : "II";
  w.U16(header, 42);
  w.U32(header, 8);

  std::vector<Field> exifFields;
  if (facts.takenAt) exifFields.push_back(Text(0x9003, *facts.takenAt));
  if (facts.takenAtOffset) exifFields.push_back(Text(0x9011, *facts.takenAtOffset));

  std::vector<Field> first;
  if (facts.orientation) {
    std::string value;
    w.U16(value, static_cast<unsigned>(*facts.orientation));
    first.push_back({0x0112, 3, 1, value});
  }
  const bool hasExif = !exifFields.empty();
  const std::uint32_t firstSize =
      2 + 12 * static_cast<std::uint32_t>(first.size() + (hasExif ? 1 : 0)) + 4;
  const std::uint32_t exifAt = 8 + firstSize;
  std::string exifDirectory;
  if (hasExif) {
    exifDirectory = Directory(w, exifAt, exifFields, 0);
    std::string pointer;
    w.U32(pointer, exifAt);
    first.push_back({0x8769, 4, 1, pointer});
  }
  const std::uint32_t secondAt = exifAt + static_cast<std::uint32_t>(exifDirectory.size());
  const bool hasThumbnail = !facts.thumbnail.empty();
  std::string block = header + Directory(w, 8, first, hasThumbnail ? secondAt : 0) + exifDirectory;
  if (hasThumbnail) {
    const std::uint32_t thumbnailAt = secondAt + 2 + 2 * 12 + 4;
    std::string start, length;
    w.U32(start, thumbnailAt);
    w.U32(length, static_cast<std::uint32_t>(facts.thumbnail.size()));
    block += Directory(w, secondAt, {{0x0201, 4, 1, start}, {0x0202, 4, 1, length}}, 0);
    block += facts.thumbnail;
  }
  return block;
}

// The JPEG file with an APP1 "Exif" segment of the facts right after its start marker.
inline std::string WithExif(const std::string& jpegFile, const Facts& facts) {
  const std::string content = std::string("Exif\0\0", 6) + TiffBlock(facts);
  const std::size_t length = content.size() + 2;
  const std::string segment = std::string{'\xFF', '\xE1', static_cast<char>(length >> 8 & 0xFF),
                                          static_cast<char>(length & 0xFF)} +
                              content;
  return jpegFile.substr(0, 2) + segment + jpegFile.substr(2);
}

}  // namespace exif_segment
