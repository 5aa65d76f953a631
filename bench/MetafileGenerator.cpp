/*
 * Builds three synthetic metafiles in memory as byte strings of about a megabyte each.
 * Little-endian helpers encode integers, and two record builders put each record's size in front
 * of it. Each generator repeats one drawing record at scattered positions until the records reach
 * kRecordBytes. Headers are built last because their size fields depend on the finished records.
 */
#include "bench/MetafileGenerator.h"

#include <cstdint>

namespace bench {
namespace {

std::string U16(unsigned v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
}

std::string U32(std::uint32_t v) {
  return U16(v & 0xFFFF) + U16(v >> 16);
}

// The size counts 16-bit words: 3 for the size and function, plus half the parameters, so
// parameters must have an even length; 8 parameter bytes give 7.
std::string WmfRecord(unsigned function, const std::string& parameters) {
  return U32(static_cast<std::uint32_t>(3 + parameters.size() / 2)) + U16(function) + parameters;
}

// The size counts bytes, including the 8 of type and size: four U32 parameters give 24.
std::string EmfRecord(std::uint32_t type, const std::string& parameters) {
  return U32(type) + U32(static_cast<std::uint32_t>(8 + parameters.size())) + parameters;
}

constexpr unsigned kWidth = 2000, kHeight = 1500;
// The loops stop once the records reach this, so they overshoot it by less than one record.
constexpr std::size_t kRecordBytes = 1000000 - 100;

// The placeable header of a box kWidth x kHeight at 1440 units an inch, the standard header,
// the window, the records and the end record.
std::string Placeable(std::string records) {
  std::string header =
      U32(0x9AC6CDD7) + U16(0) + U16(0) + U16(0) + U16(kWidth) + U16(kHeight) + U16(1440) + U32(0);
  unsigned sum = 0;
  // XOR of the header's ten little-endian words, each read low byte first as U16 writes it.
  for (std::size_t i = 0; i < header.size(); i += 2)
    sum ^= static_cast<unsigned char>(header[i]) | static_cast<unsigned char>(header[i + 1]) << 8;
  header += U16(sum);
  records = WmfRecord(0x020B, U16(0) + U16(0)) + WmfRecord(0x020C, U16(kHeight) + U16(kWidth)) +
            records + WmfRecord(0x0000, "");
  // The size field counts words: 9 for this 18-byte header, plus the records.
  return header + U16(1) + U16(9) + U16(0x300) +
         U32(static_cast<std::uint32_t>(9 + records.size() / 2)) + U16(2) + U32(32) + U16(0) +
         records;
}

}  // namespace

std::string WidePenPlaceableMetafile() {
  std::string records =
      WmfRecord(0x02FA, U16(0) + U16(32000) + U16(0) + U32(0x00306090)) + WmfRecord(0x012D, U16(0));
  for (unsigned i = 0; records.size() < kRecordBytes; ++i) {
    // Scatters positions over the frame: i = 100 gives x 1700 and y 800.
    const unsigned x = i * 37 % kWidth, y = i * 53 % kHeight;
    records += WmfRecord(0x0418, U16(y + 40) + U16(x + 60) + U16(y) + U16(x));
  }
  return Placeable(records);
}

std::string TextFloodPlaceableMetafile() {
  std::string records =
      WmfRecord(0x02FB, U16(40) + std::string(16, '\0') + "IPAGothic" + std::string(3, '\0')) +
      WmfRecord(0x012D, U16(0));
  for (unsigned i = 0; records.size() < kRecordBytes; ++i) {
    const unsigned x = i * 37 % kWidth, y = i * 53 % kHeight;
    records += WmfRecord(0x0521, U16(2) + "\x8B\x9B" + U16(y) + U16(x));
  }
  return Placeable(records);
}

std::string WidePenEnhancedMetafile() {
  std::string records =
      EmfRecord(95, U32(1) + U32(0) + U32(0) + U32(0) + U32(0) + U32(0) + U32(2000000000) + U32(0) +
                        U32(0x00904020) + U32(0) + U32(0)) +
      EmfRecord(37, U32(1));
  for (std::uint32_t i = 0; records.size() < kRecordBytes; ++i) {
    const std::uint32_t x = i * 37 % 1000, y = i * 53 % 800;
    records += EmfRecord(42, U32(x) + U32(y) + U32(x + 30) + U32(y + 20));
  }
  records += EmfRecord(14, U32(0) + U32(16) + U32(20));
  // The total covers the 88-byte header, whose fields below add up to exactly 88 bytes.
  const auto total = static_cast<std::uint32_t>(88 + records.size());
  const std::string header = U32(1) + U32(88) + U32(0) + U32(0) + U32(1000) + U32(800) + U32(0) +
                             U32(0) + U32(26458) + U32(21167) + U32(0x464D4520) + U32(0x10000) +
                             U32(total) + U32(7) + U16(2) + U16(0) + U32(0) + U32(0) + U32(0) +
                             U32(1024) + U32(768) + U32(320) + U32(240);
  return header + records;
}

}  // namespace bench
