#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "controls/FailureBoundary.h"

// Helpers of the picture tests: the failures the control reports, what a widget shows, and
// the bytes of little picture files.
namespace picture_test {

// Collects what reaches failure_boundary::Report while it lives.
class ReportedFailures {
 public:
  ReportedFailures() {
    failure_boundary::SetReporter([this](const Failure& f) { messages_.push_back(f.Message()); });
  }
  ReportedFailures(const ReportedFailures&) = delete;
  ReportedFailures& operator=(const ReportedFailures&) = delete;
  ~ReportedFailures() { failure_boundary::SetReporter(nullptr); }

  // After the queued reports have been delivered.
  const std::vector<std::string>& Messages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return messages_;
  }

 private:
  std::vector<std::string> messages_;
};

// What the widget and its children show, as 32-bit pixels.
inline QImage Shown(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline std::string U16(unsigned v) {
  return {char(v & 0xFF), char(v >> 8 & 0xFF)};
}

inline std::string U32(std::uint32_t v) {
  return U16(v & 0xFFFF) + U16(v >> 16);
}

inline unsigned U16Of(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

inline std::string Bytes(std::initializer_list<unsigned> bytes) {
  std::string text;
  for (const unsigned b : bytes)
    text += static_cast<char>(b);
  return text;
}

// A bitmap file with a 40-byte information header; `palette` entries are 0xRRGGBB and
// `pixels` the rows as stored (bottom-up unless the height is negative).
inline std::string BitmapFile(int width, int height, int bitsPerPixel, const std::string& pixels,
                              const std::vector<std::uint32_t>& palette = {},
                              std::uint32_t compression = 0, const std::string& masks = "") {
  std::string table = masks;
  for (const std::uint32_t color : palette)
    table += U32(color);
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(table.size());
  return "BM" + U32(offset + static_cast<std::uint32_t>(pixels.size())) + U32(0) + U32(offset) +
         U32(40) + U32(static_cast<std::uint32_t>(width)) +
         U32(static_cast<std::uint32_t>(height)) + U16(1) + U16(bitsPerPixel) + U32(compression) +
         U32(static_cast<std::uint32_t>(pixels.size())) + U32(2835) + U32(2835) +
         U32(static_cast<std::uint32_t>(palette.size())) + U32(0) + table + pixels;
}

// A placeable metafile whose box is 0, 0 to `width`, `height` logical units at `perInch`
// units an inch, with its standard header and `records` (the end record is added).
inline std::string PlaceableMetafile(unsigned width, unsigned height, unsigned perInch,
                                     const std::string& records) {
  std::string placeable =
      U32(0x9AC6CDD7) + U16(0) + U16(0) + U16(0) + U16(width) + U16(height) + U16(perInch) + U32(0);
  unsigned sum = 0;
  for (std::size_t i = 0; i < placeable.size(); i += 2)
    sum ^= U16Of(placeable, i);
  placeable += U16(sum);
  const std::string all = records + U32(3) + U16(0);
  return placeable + U16(1) + U16(9) + U16(0x300) +
         U32(static_cast<std::uint32_t>(9 + all.size() / 2)) + U16(16) + U32(8) + U16(0) + all;
}

// One record of a placeable metafile: its function and its parameters.
inline std::string WmfRecord(unsigned function, const std::string& parameters) {
  return U32(static_cast<std::uint32_t>(3 + parameters.size() / 2)) + U16(function) + parameters;
}

// An enhanced metafile of frame 0, 0 to `width`, `height` hundredths of a millimetre on a
// reference device of 96 pixels an inch, with `records` (the end record is added).
inline std::string EnhancedMetafile(std::uint32_t width, std::uint32_t height,
                                    const std::string& records) {
  const std::string all = records + U32(14) + U32(20) + U32(0) + U32(16) + U32(20);
  const auto total = static_cast<std::uint32_t>(88 + all.size());
  return U32(1) + U32(88) + U32(0) + U32(0) + U32(1000) + U32(1000) + U32(0) + U32(0) + U32(width) +
         U32(height) + U32(0x464D4520) + U32(0x10000) + U32(total) + U32(2) + U16(1) + U16(0) +
         U32(0) + U32(0) + U32(0) + U32(960) + U32(960) + U32(254) + U32(254) + all;
}

// One record of an enhanced metafile: its type and its parameters.
inline std::string EmfRecord(std::uint32_t type, const std::string& parameters) {
  return U32(type) + U32(static_cast<std::uint32_t>(8 + parameters.size())) + parameters;
}

}  // namespace picture_test
