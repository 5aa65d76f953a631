#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

// Hostile progressive JPEG files written marker by marker: a colour frame at 4:2:0 with one
// quantisation table and one-symbol Huffman tables, whose scans make the decoder visit every
// block of the frame again and again for few bytes. Shared by the picture benchmark, the fuzz
// seeds and the tests, so that all three speak of the same files.
namespace crafted_jpeg {

inline std::string Marker(unsigned code, const std::string& body) {
  const std::size_t length = body.size() + 2;
  return std::string{'\xFF', static_cast<char>(code), static_cast<char>(length >> 8 & 0xFF),
                     static_cast<char>(length & 0xFF)} +
         body;
}

inline std::string Word(int value) {
  return {static_cast<char>(value >> 8 & 0xFF), static_cast<char>(value & 0xFF)};
}

// SOI, the tables and a progressive frame of width x height: Y sampled 2 x 2, Cb and Cr 1 x 1.
// The DC table codes only the difference 0 ("0", one bit); the AC table only an end of band.
inline std::string Head(int width, int height) {
  std::string head = "\xFF\xD8";
  head += Marker(0xDB, std::string(1, '\0') + std::string(64, '\x01'));
  head += Marker(0xC2, std::string("\x08") + Word(height) + Word(width) +
                           std::string("\x03\x01\x22\x00\x02\x11\x00\x03\x11\x00", 10));
  const std::string oneCodeOfOneBit = std::string("\x01") + std::string(15, '\0');
  head += Marker(0xC4, std::string(1, '\x00') + oneCodeOfOneBit + std::string(1, '\x00'));
  head += Marker(0xC4, std::string(1, '\x10') + oneCodeOfOneBit + std::string(1, '\x00'));
  return head;
}

// The first DC scan of all three components with its coded data: one bit per block.
inline std::string DcScan(int width, int height) {
  const std::size_t mcus =
      static_cast<std::size_t>((width + 15) / 16) * static_cast<std::size_t>((height + 15) / 16);
  const std::string header =
      Marker(0xDA, std::string("\x03\x01\x00\x02\x00\x03\x00\x00\x00\x00", 10));
  return header + std::string((mcus * 6 + 7) / 8, '\0');
}

// A first AC scan of the luminance without any coded data: the decoder still walks every
// luminance block, filling in zeros.
inline std::string EmptyLuminanceScan() {
  return Marker(0xDA, std::string("\x01\x01\x00\x01\x3F\x00", 6));
}

inline std::string End() {
  return "\xFF\xD9";
}

// Pads `file` (which still lacks its end marker) with a comment so that with the end marker
// it is `size` bytes long; a comment holds at most 65533 bytes, so several may be needed.
inline std::string PaddedTo(std::string file, std::size_t size) {
  while (file.size() + 2 < size) {
    const std::size_t room = size - 2 - file.size();
    if (room < 4) {
      file.append(room, '\xFF');  // fill bytes before a marker
      break;
    }
    file += Marker(0xFE, std::string(std::min<std::size_t>(room - 4, 65533), ' '));
  }
  return file + End();
}

// The DC scan, then empty luminance scans up to `size` bytes in all.
inline std::string ManyEmptyScans(int width, int height, std::size_t size) {
  std::string file = Head(width, height) + DcScan(width, height);
  const std::string empty = EmptyLuminanceScan();
  while (file.size() + empty.size() + 2 <= size)
    file += empty;
  return PaddedTo(std::move(file), size);
}

// The DC scan with its data, repeated as often as it fits in `size` bytes.
inline std::string RepeatedRealScans(int width, int height, std::size_t size) {
  std::string file = Head(width, height);
  const std::string scan = DcScan(width, height);
  do {
    file += scan;
  } while (file.size() + scan.size() + 2 <= size);
  return PaddedTo(std::move(file), size);
}

}  // namespace crafted_jpeg
