// Writes seed files of every shape the picture readers take into one folder per target:
// each header variant and coding, and structures as large as the fuzzers' longest input
// (many records, many directory entries, long runs, large pixel arrays), so that the search
// starts from inputs that reach deep into the readers.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "bench/CraftedJpeg.h"
#include "tests/support/ExifSegment.h"
#include "tests/support/HeifEncoding.h"

namespace {

// Gives the two bytes of v low byte first, so U16(0x1234) yields 0x34 then 0x12; any bits above
// the low sixteen are dropped.
std::string U16(unsigned v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
}

// Joins the low half and then the high half, which makes four bytes little-endian overall:
// 0x11223344 becomes 44 33 22 11.
std::string U32(std::uint32_t v) {
  return U16(v & 0xFFFF) + U16(v >> 16);
}

// Each value is cast to char, so only its low eight bits reach the string.
std::string Bytes(std::initializer_list<unsigned> bytes) {
  std::string text;
  for (const unsigned b : bytes)
    text += static_cast<char>(b);
  return text;
}

// The stream is a temporary, so the file is flushed and closed at the end of this statement;
// binary mode keeps every byte as given.
void Write(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// A bitmap with a 40-byte (or longer) information header, the table and the pixels.
std::string Bitmap(int width, int height, int bits, std::uint32_t compression,
                   const std::string& table, const std::string& pixels, int headerSize = 40) {
  // Pixels start after the 14-byte file header, the information header and the table: 14 + 40 + 0
  // = 54 for a 24-bit picture with no table.
  const std::uint32_t offset = 14 + headerSize + static_cast<std::uint32_t>(table.size());
  // These fields fill exactly the first 40 bytes. The height is cast as it stands, so a negative
  // height is stored in two's complement.
  std::string header = U32(headerSize) + U32(static_cast<std::uint32_t>(width)) +
                       U32(static_cast<std::uint32_t>(height)) + U16(1) + U16(bits) +
                       U32(compression) + U32(static_cast<std::uint32_t>(pixels.size())) +
                       U32(2835) + U32(2835) + U32(0) + U32(0);
  // Pads a longer header with zeros up to headerSize (124 for the v5 seed), so every field after
  // the first 40 bytes starts as zero.
  header.resize(static_cast<std::size_t>(headerSize), '\0');
  // The file size is the pixel offset plus the pixels: for the 16 by 8 RGB seed that is 54 + 384 =
  // 438.
  return "BM" + U32(offset + static_cast<std::uint32_t>(pixels.size())) + U32(0) + U32(offset) +
         header + table + pixels;
}

std::string GreyPalette(int entries) {
  std::string table;
  for (int i = 0; i < entries; ++i) {
    // Spreads the levels evenly from 0 to 255 by integer division: with 16 entries they run 0, 17,
    // 34 … 255, and with 256 each level equals its index.
    const unsigned level = static_cast<unsigned>(i * 255 / (entries - 1));
    table += Bytes({level, level, level, 0});
  }
  return table;
}

// Rows of runs, absolute runs, deltas and early row ends, then the end of the bitmap.
std::string RunLengthCodes(int width, int height, bool nibbles) {
  // Each row ends with the pair 0, 0, and the whole stream ends with 0, 1.
  std::string codes;
  for (int y = 0; y < height; ++y) {
    // With nibbles, 0x5A packs two different 4-bit indices into one byte. Otherwise the colour
    // index changes with the row.
    const unsigned colour = nibbles ? 0x5Au : static_cast<unsigned>(y % 256);
    // This test comes first, so a row that meets both tests gets the delta: row 31 has 31 % 7 == 3
    // and 31 % 5 == 1.
    if (y % 7 == 3) {
      codes += Bytes({0, 2, 3, 1});  // a delta
    } else if (y % 5 == 1) {
      codes += Bytes({0, 4, 1, 2, 3, 4});  // four pixels given one by one
      // One run covers what follows the four single pixels, capped at 255. At width 64 it covers
      // all 60 remaining pixels. At width 1024 it leaves most of the row to the end-of-row code.
      codes += Bytes({static_cast<unsigned>(std::min(width - 4, 255)), colour});
    } else {
      // Splits a row into runs of at most 255 pixels: width 1024 gives 255, 255, 255, 255 and 4.
      for (int x = 0; x < width; x += 255)
        codes += Bytes({static_cast<unsigned>(std::min(width - x, 255)), colour});
    }
    // Every row gets its end-of-row pair, the delta and short rows too.
    codes += Bytes({0, 0});
  }
  return codes + Bytes({0, 1});
}

void BitmapSeeds(const std::filesystem::path& folder) {
  std::string rgb;
  for (int i = 0; i < 16 * 8; ++i)
    rgb += Bytes({static_cast<unsigned>(i), 80, 200});
  // Each row is 16 × 3 = 48 bytes, already a multiple of four, so the 384 pixel bytes need no row
  // padding.
  Write(folder / "rgb24.bmp", Bitmap(16, 8, 24, 0, "", rgb));
  // The height of -4 asks for a top-down picture. Eight one-byte pixels per row over four rows
  // give the 32 bytes.
  Write(folder / "topdown8.bmp", Bitmap(8, -4, 8, 0, GreyPalette(256), std::string(32, '\x40')));
  // Compression 1 goes with 8 bits and 2 with 4 bits, matching how RunLengthCodes packs colours in
  // each case.
  Write(folder / "rle8.bmp", Bitmap(64, 64, 8, 1, GreyPalette(256), RunLengthCodes(64, 64, false)));
  Write(folder / "rle4.bmp", Bitmap(64, 32, 4, 2, GreyPalette(16), RunLengthCodes(64, 32, true)));
  // At 1024 pixels per row, every full row needs several runs, and the short rows end early.
  Write(folder / "rle8-wide.bmp",
        Bitmap(1024, 1024, 8, 1, GreyPalette(256), RunLengthCodes(1024, 1024, false)));
  // Compression 3 takes three 32-bit masks as its table. At 16 bits, eight pixels are 16 bytes per
  // row, and eight rows make 128.
  Write(folder / "fields565.bmp",
        Bitmap(8, 8, 16, 3, U32(0xF800) + U32(0x07E0) + U32(0x001F), std::string(128, '\x3C')));
  // Sixteen by eight pixels of four bytes each make 512 bytes, and i * 7 wraps within a byte.
  std::string v5(128 * 4, '\0');
  for (std::size_t i = 0; i < v5.size(); ++i)
    v5[i] = static_cast<char>(i * 7);
  std::string v5Header = Bitmap(16, 8, 32, 3, "", v5, 124);
  // Overwrites the 16 zero bytes just after the first 40 of the 124-byte header (file offset 14 +
  // 40) with four masks.
  v5Header.replace(14 + 40, 16, U32(0xFF0000) + U32(0xFF00) + U32(0xFF) + U32(0xFF000000));
  Write(folder / "alpha-v5.bmp", v5Header);
  // Holds the 12-byte header with 16-bit fields: width 16, height 2, one plane, one bit per pixel.
  const std::string os2Header = U32(12) + U16(16) + U16(2) + U16(1) + U16(1);
  // Two three-byte palette entries follow the header. Sixteen 1-bit pixels take 2 bytes, padded to
  // 4 per row, so two rows make 8.
  const std::string os2 = os2Header + Bytes({0, 0, 0, 255, 255, 255}) + std::string(8, '\x5A');
  // Pixels start at 14 + 12 + 6 = 32, and the file is 14 + 26 = 40 bytes long.
  Write(folder / "os2-mono.bmp",
        "BM" + U32(14 + static_cast<std::uint32_t>(os2.size())) + U32(0) + U32(14 + 12 + 6) + os2);
  // Each row is 512 × 3 = 1536 bytes. Taking i % 251 makes a pattern that does not repeat in step
  // with the rows.
  std::string large(512 * 3 * 512, '\0');
  for (std::size_t i = 0; i < large.size(); ++i)
    large[i] = static_cast<char>(i % 251);
  Write(folder / "rgb24-large.bmp", Bitmap(512, 512, 24, 0, "", large));
}

// Encodes into memory and returns whatever the writer put into the buffer. Quality and progressive
// scanning are passed to the writer for every format.
std::string Encoded(const QImage& image, const char* format, int quality = 75,
                    bool progressive = false) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  writer.setProgressiveScanWrite(progressive);
  writer.write(image);
  return bytes.toStdString();
}

// Red rises with x and green with y. Alpha cycles with x + y, so the picture has both colour and
// transparency detail.
QImage Gradient(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgba(x * 255 / width, y * 255 / height, 90, (x + y) % 256));
  }
  return image;
}

// An icon DIB: the header with the doubled height, the palette, the colours and the mask.
std::string IconImage(int side, int bits) {
  // Only depths of 8 bits or fewer get a palette of 2^bits grey entries. Rows are rounded up to
  // whole 32-bit words: side 16 at 4 bits gives 8 bytes, and side 32 at 24 bits gives 96.
  const int colours = bits <= 8 ? 1 << bits : 0;
  const int stride = (side * bits + 31) / 32 * 4;
  const int maskStride = (side + 31) / 32 * 4;
  // The 16 bytes written plus 24 zero bytes make the 40-byte header. The doubled height covers
  // both the colour rows and the mask rows.
  std::string dib = U32(40) + U32(static_cast<std::uint32_t>(side)) +
                    U32(static_cast<std::uint32_t>(2 * side)) + U16(1) + U16(bits) +
                    std::string(24, '\0');
  if (colours > 0) dib += GreyPalette(colours);
  for (int i = 0; i < stride * side; ++i)
    dib += static_cast<char>(i * 13);
  for (int i = 0; i < maskStride * side; ++i)
    dib += static_cast<char>(i % 3 == 0 ? 0xF0 : 0);
  return dib;
}

std::string Icon(const std::vector<std::pair<int, std::string>>& images) {
  // The six-byte head holds a zero, the value 1 and the number of images. Image data starts after
  // one 16-byte entry per image.
  std::string directory = U16(0) + U16(1) + U16(static_cast<unsigned>(images.size()));
  std::string data;
  const std::size_t start = 6 + 16 * images.size();
  for (const auto& [side, image] : images) {
    // Side % 256 stores 256 as 0. Every entry declares 1 plane and 32 bits, whatever depth the
    // image itself has. The offsets accumulate: in three.ico the first image starts at 6 + 48 =
    // 54.
    directory +=
        Bytes({static_cast<unsigned>(side % 256), static_cast<unsigned>(side % 256), 0, 0}) +
        U16(1) + U16(32) + U32(static_cast<std::uint32_t>(image.size())) +
        U32(static_cast<std::uint32_t>(start + data.size()));
    data += image;
  }
  return directory + data;
}

void IconSeeds(const std::filesystem::path& folder) {
  Write(folder / "one.ico", Icon({{32, IconImage(32, 24)}}));
  Write(folder / "three.ico",
        Icon({{16, IconImage(16, 4)}, {32, IconImage(32, 8)}, {48, IconImage(48, 32)}}));
  Write(folder / "mono.ico", Icon({{32, IconImage(32, 1)}}));
  Write(folder / "png.ico", Icon({{64, Encoded(Gradient(64, 64), "png")}}));
  Write(folder / "large.ico", Icon({{256, IconImage(256, 32)}}));
  std::vector<std::pair<int, std::string>> many;
  // Sides cycle through 16 to 31. Every fifth image (i % 5 == 0) uses 8 bits and the rest use 4,
  // giving 300 entries in all.
  for (int i = 0; i < 300; ++i)
    many.emplace_back(16 + i % 16, IconImage(16 + i % 16, i % 5 ? 4 : 8));
  Write(folder / "many.ico", Icon(many));
}

// A placeable metafile: the header with its checksum, the standard header and the records.
std::string Placeable(const std::string& records) {
  // These fields make 20 bytes, so the checksum below is the XOR of ten little-endian 16-bit
  // words.
  std::string header =
      U32(0x9AC6CDD7) + U16(0) + U16(0) + U16(0) + U16(2000) + U16(1500) + U16(1440) + U32(0);
  unsigned sum = 0;
  for (std::size_t i = 0; i < header.size(); i += 2)
    sum ^= static_cast<unsigned char>(header[i]) | static_cast<unsigned char>(header[i + 1]) << 8;
  header += U16(sum);
  // A closing record of three words with function zero follows the records. Every part has an even
  // length, so halving gives words.
  const std::string all = records + U32(3) + U16(0);
  // This header is 9 words (2+2+2+4+2+4+2 bytes). The size field counts those 9 words plus every
  // record word.
  return header + U16(1) + U16(9) + U16(0x300) +
         U32(static_cast<std::uint32_t>(9 + all.size() / 2)) + U16(64) + U32(64) + U16(0) + all;
}

std::string WmfRecord(unsigned function, const std::string& parameters) {
  // The size is in 16-bit words: 3 for the size and function, plus the parameters. Two U16
  // parameters give 5. The parameters must have an even length.
  return U32(static_cast<std::uint32_t>(3 + parameters.size() / 2)) + U16(function) + parameters;
}

std::string WmfDrawing(int shapes) {
  std::string records =
      WmfRecord(0x020B, U16(0) + U16(0)) + WmfRecord(0x020C, U16(1500) + U16(2000));
  // Adds thirteen records for each shape after the two leading ones. The values of at spread the
  // shapes over 0 to 1799.
  for (int i = 0; i < shapes; ++i) {
    const unsigned at = static_cast<unsigned>(i * 37 % 1800);
    records += WmfRecord(0x02FA, U16(i % 6) + U16(1 + i % 9) + U16(0) + U32(0x00FF8000u + i));
    records += WmfRecord(0x02FC, U16(i % 3) + U32(0x000080FFu * (i + 1)) + U16(i % 6));
    records += WmfRecord(0x012D, U16(0)) + WmfRecord(0x012D, U16(1));
    records += WmfRecord(0x001E, "");
    records += WmfRecord(0x041B, U16(at + 300) + U16(at + 200) + U16(at) + U16(at / 2));
    records += WmfRecord(0x0418, U16(at + 100) + U16(at + 400) + U16(at / 3) + U16(at));
    records +=
        WmfRecord(0x0324, U16(3) + U16(at) + U16(0) + U16(at + 90) + U16(700) + U16(10) + U16(at));
    records += WmfRecord(0x0538, U16(2) + U16(3) + U16(3) + U16(0) + U16(0) + U16(50) + U16(0) +
                                     U16(0) + U16(50) + U16(at) + U16(at) + U16(at + 9) + U16(at) +
                                     U16(at) + U16(at + 9));
    // The four text bytes keep the parameters an even length, as WmfRecord needs.
    records += WmfRecord(0x0521, U16(4) + "tai!" + U16(at) + U16(at));
    records += WmfRecord(0x0127, U16(0xFFFF));
    records += WmfRecord(0x01F0, U16(0)) + WmfRecord(0x01F0, U16(1));
  }
  return Placeable(records);
}

std::string EmfRecord(std::uint32_t type, const std::string& parameters) {
  // The size field counts bytes, including the 8 bytes of type and size.
  return U32(type) + U32(static_cast<std::uint32_t>(8 + parameters.size())) + parameters;
}

std::string Enhanced(int shapes) {
  std::string records;
  for (int i = 0; i < shapes; ++i) {
    const auto at = static_cast<std::uint32_t>(i * 41 % 900);
    records += EmfRecord(38, U32(1) + U32(i % 6) + U32(1 + i % 5) + U32(0) + U32(0x0000FFu + at));
    records += EmfRecord(39, U32(2) + U32(i % 3) + U32(0x00FF00u + at) + U32(i % 6));
    records += EmfRecord(37, U32(1)) + EmfRecord(37, U32(2));
    records += EmfRecord(33, "");
    records += EmfRecord(35, U32(0x3F800000) + U32(0) + U32(0) + U32(0x3F800000) + U32(0) + U32(0));
    records += EmfRecord(43, U32(at) + U32(at / 2) + U32(at + 200) + U32(at + 100));
    records += EmfRecord(42, U32(at / 3) + U32(at) + U32(at + 50) + U32(at + 300));
    records += EmfRecord(87, std::string(16, '\0') + U32(3) + U16(at) + U16(0) + U16(at + 60) +
                                 U16(500) + U16(5) + U16(at));
    // Three 16-bit characters and a zero terminator make 8 bytes.
    const std::string text = U16('t') + U16('a') + U16('i') + U16(0);
    records += EmfRecord(84, std::string(16, '\0') + U32(1) + U32(0) + U32(0) + U32(at) + U32(at) +
                                 U32(3) + U32(76) + U32(0) + std::string(16, '\0') + U32(84) +
                                 text + U32(10) + U32(10) + U32(10));
    records += EmfRecord(34, U32(0xFFFFFFFF));
    records += EmfRecord(40, U32(1)) + EmfRecord(40, U32(2));
  }
  records += EmfRecord(14, U32(0) + U32(16) + U32(20));
  // The header is 88 bytes. The record count is the header, thirteen records per shape and the
  // final record: 41 for three shapes.
  const std::uint32_t total = 88 + static_cast<std::uint32_t>(records.size());
  // These fields add up to exactly 88 bytes, the size given in the second field.
  const std::string header = U32(1) + U32(88) + U32(0) + U32(0) + U32(1000) + U32(800) + U32(0) +
                             U32(0) + U32(26458) + U32(21167) + U32(0x464D4520) + U32(0x10000) +
                             U32(total) + U32(static_cast<std::uint32_t>(1 + 13 * shapes + 1)) +
                             U16(3) + U16(0) + U32(0) + U32(0) + U32(0) + U32(1024) + U32(768) +
                             U32(320) + U32(240);
  return header + records;
}

// Up to the fuzzers' longest input: a pen far wider than the frame, then ellipses with it,
// and text far taller than the frame in a font made for it.
std::string WmfWidePen() {
  // A placeable header is built around these records, exactly as WmfDrawing's are.
  std::string records =
      WmfRecord(0x02FA, U16(0) + U16(32000) + U16(0) + U32(0x00306090)) + WmfRecord(0x012D, U16(0));
  // The parameters are 2 + 16 + 9 + 3 = 30 bytes, so the record stays word-aligned.
  records +=
      WmfRecord(0x02FB, U16(30000) + std::string(16, '\0') + "IPAGothic" + std::string(3, '\0'));
  records += WmfRecord(0x012D, U16(1));
  records += WmfRecord(0x0521, U16(8) + "tai tai!" + U16(700) + U16(100));
  // Each record added here is 7 words (14 bytes). The loop stops at the first size of at least
  // 1,000,000 bytes, so the file ends just over that.
  for (unsigned i = 0; records.size() < 1000000; ++i) {
    const unsigned x = i * 37 % 2000, y = i * 53 % 1500;
    records += WmfRecord(0x0418, U16(y + 40) + U16(x + 60) + U16(y) + U16(x));
  }
  return Placeable(records);
}

std::string EmfWidePen() {
  std::string records;
  for (int i = 0; i < 4; ++i) {
    // The flag alternates between odd and even i, and each pen width is slightly different.
    records += EmfRecord(95, U32(1) + std::string(16, '\0') + U32(i % 2 ? 0x2000 : 0) +
                                 U32(2000000000u + static_cast<std::uint32_t>(i)) + U32(0) +
                                 U32(0x00904020) + U32(0) + U32(0));
    records += EmfRecord(37, U32(1));
    records += EmfRecord(42, U32(100) + U32(100) + U32(300) + U32(200));
    records += EmfRecord(87, std::string(16, '\0') + U32(3) + U16(10) + U16(10) + U16(900) +
                                 U16(10) + U16(10) + U16(700));
  }
  records += EmfRecord(14, U32(0) + U32(16) + U32(20));
  // The count of 18 below is four rounds of four records, the final record and the header.
  const auto total = static_cast<std::uint32_t>(88 + records.size());
  const std::string header = U32(1) + U32(88) + U32(0) + U32(0) + U32(1000) + U32(800) + U32(0) +
                             U32(0) + U32(26458) + U32(21167) + U32(0x464D4520) + U32(0x10000) +
                             U32(total) + U32(18) + U16(2) + U16(0) + U32(0) + U32(0) + U32(0) +
                             U32(1024) + U32(768) + U32(320) + U32(240);
  return header + records;
}

void MetafileSeeds(const std::filesystem::path& folder) {
  Write(folder / "shapes.wmf", WmfDrawing(3));
  Write(folder / "many-records.wmf", WmfDrawing(2500));
  Write(folder / "wide-pen.wmf", WmfWidePen());
  Write(folder / "shapes.emf", Enhanced(3));
  Write(folder / "many-records.emf", Enhanced(2000));
  Write(folder / "wide-pen.emf", EmfWidePen());
}

// Progressive files of many scans, up to the longest input: empty scans that walk the whole
// frame (past the scan limit on a small frame, past the work budget on larger ones), real
// scans sent again and again, and an ordinary file's scans repeated whole.
void ManyScanSeeds(const std::filesystem::path& folder, const std::string& progressive) {
  // Sets the cap at 1,048,576 bytes, the longest input these seeds are grown to.
  constexpr std::size_t kLongest = 1 << 20;
  Write(folder / "empty-scans-64.jpeg", crafted_jpeg::ManyEmptyScans(64, 64, 8000));
  Write(folder / "empty-scans-2000.jpeg", crafted_jpeg::ManyEmptyScans(2000, 2000, 60000));
  Write(folder / "empty-scans-4000-1mb.jpeg", crafted_jpeg::ManyEmptyScans(4000, 4000, kLongest));
  Write(folder / "repeated-scans-1024.jpeg", crafted_jpeg::RepeatedRealScans(1024, 1024, 40000));
  Write(folder / "repeated-scans-2048-1mb.jpeg",
        crafted_jpeg::RepeatedRealScans(2048, 2048, kLongest));
  // The explicit length of 2 makes the search match exactly the two marker bytes.
  const std::size_t scans = progressive.find("\xFF\xDA", 0, 2);
  const std::size_t end = progressive.rfind("\xFF\xD9", std::string::npos, 2);
  // Gives up on the repeated file when the encoder produced no scan or no end, or when they are
  // out of order.
  if (scans == std::string::npos || end == std::string::npos || end < scans) return;
  // Keeps everything before the first scan once, then repeats all the scans up to the end marker.
  std::string repeated = progressive.substr(0, scans);
  const std::string body = progressive.substr(scans, end - scans);
  // Stops after 100 copies, or before the next copy plus the two-byte end would pass the cap.
  for (int i = 0; i < 100 && repeated.size() + body.size() + 2 <= kLongest; ++i)
    repeated += body;
  Write(folder / "progressive-scans-repeated.jpeg", repeated + crafted_jpeg::End());
}

void JpegSeeds(const std::filesystem::path& folder) {
  const QImage gradient = Gradient(64, 48).convertToFormat(QImage::Format_RGB32);
  Write(folder / "baseline.jpeg", Encoded(gradient, "jpeg"));
  Write(folder / "progressive.jpeg", Encoded(gradient, "jpeg", 75, true));
  Write(folder / "grey.jpeg", Encoded(gradient.convertToFormat(QImage::Format_Grayscale8), "jpeg"));
  Write(folder / "grey-progressive.jpeg",
        Encoded(gradient.convertToFormat(QImage::Format_Grayscale8), "jpeg", 90, true));
  const std::string cut = Encoded(gradient, "jpeg", 95);
  // Keeps the first two thirds of a high-quality file, so decoding runs out of data partway
  // through.
  Write(folder / "cut.jpeg", cut.substr(0, cut.size() * 2 / 3));
  QImage noise(700, 500, QImage::Format_RGB32);
  // A fixed seed makes the noise, and so the seed file, the same on every run.
  QRandomGenerator random(11);
  for (int y = 0; y < noise.height(); ++y) {
    for (int x = 0; x < noise.width(); ++x)
      noise.setPixel(x, y, random.generate());
  }
  Write(folder / "large.jpeg", Encoded(noise, "jpeg", 60));
  Write(folder / "large-progressive.jpeg", Encoded(noise, "jpeg", 40, true));
  // At 4000 by 3000 the picture has 12 million pixels, more than 1 << 22.
  QImage plain(4000, 3000, QImage::Format_RGB32);
  plain.fill(qRgb(40, 90, 160));
  Write(folder / "plain-12mp.jpeg", Encoded(plain, "jpeg", 50));
  ManyScanSeeds(folder, Encoded(gradient, "jpeg", 75, true));
  // Starts at 2 because 1 is what the plain files already carry.
  for (int orientation = 2; orientation <= 8; ++orientation) {
    Write(folder / ("turned-" + std::to_string(orientation) + ".jpeg"),
          exif_segment::WithExif(Encoded(gradient, "jpeg"), {orientation}));
  }
  Write(folder / "turned-progressive.jpeg",
        exif_segment::WithExif(Encoded(noise, "jpeg", 40, true), {6}));
}

// HEIF files of each orientation, a larger noisy one, and damaged copies of them: cut short,
// and with bytes overwritten in their boxes and in their coded data.
void HeifSeeds(const std::filesystem::path& folder) {
  const QImage gradient = Gradient(64, 48).convertToFormat(QImage::Format_RGB32);
  std::vector<std::string> made;
  for (int orientation = 1; orientation <= 8; ++orientation) {
    made.push_back(heif_encoding::Encode(gradient, orientation, 60));
    Write(folder / ("turned-" + std::to_string(orientation) + ".heic"), made.back());
  }
  QImage noise(640, 480, QImage::Format_RGB32);
  QRandomGenerator random(17);
  for (int y = 0; y < noise.height(); ++y) {
    for (int x = 0; x < noise.width(); ++x)
      noise.setPixel(x, y, random.generate());
  }
  made.push_back(heif_encoding::Encode(noise, 6, 30));
  Write(folder / "noise.heic", made.back());
  for (std::size_t i = 0; i < made.size(); ++i) {
    const std::string& file = made[i];
    // An encoding that produced nothing has no damaged copies.
    if (file.empty()) continue;
    const std::string name = "damaged-" + std::to_string(i + 1);
    Write(folder / (name + "-cut.heic"), file.substr(0, file.size() * 2 / 3));
    std::string boxes = file, data = file;
    // Flips bytes every 37 from offset 24 up to 400, near the start where the boxes are. The data
    // copy inverts every 53rd byte of the second half.
    for (std::size_t at = 24; at < 400 && at < file.size(); at += 37)
      boxes[at] = static_cast<char>(boxes[at] ^ 0x5A);
    for (std::size_t at = file.size() / 2; at < file.size(); at += 53)
      data[at] = static_cast<char>(~data[at]);
    Write(folder / (name + "-boxes.heic"), boxes);
    Write(folder / (name + "-data.heic"), data);
  }
}

// Exif data as JPEG files and as the bare blocks HEIF files carry, in both byte orders, with
// every fact and a thumbnail, and the same behind other segments.
void ExifSeeds(const std::filesystem::path& folder) {
  const std::string photo = Encoded(Gradient(64, 48).convertToFormat(QImage::Format_RGB32), "jpeg");
  const std::string thumbnail =
      Encoded(Gradient(16, 12).convertToFormat(QImage::Format_RGB32), "jpeg");
  for (const bool bigEndian : {false, true}) {
    const exif_segment::Facts facts{6, "2025:05:03 06:15:12", "+09:00", thumbnail, bigEndian};
    const std::string order = bigEndian ? "big" : "little";
    Write(folder / ("photo-" + order + ".jpeg"), exif_segment::WithExif(photo, facts));
    const std::string tiff = exif_segment::TiffBlock(facts);
    Write(folder / ("block-" + order + ".tiff"), tiff);
    // The explicit length of 10 keeps the embedded zero bytes, which the char-pointer constructor
    // would stop at.
    Write(folder / ("heif-block-" + order + ".exif"), std::string("\0\0\0\6Exif\0\0", 10) + tiff);
  }
  Write(folder / "no-thumbnail.jpeg",
        exif_segment::WithExif(photo, {3, "2024:12:31 23:59:59", std::nullopt}));
  // The photo's first two bytes come first, then 40 segments of marker 0xE2 with 30 bytes each,
  // and then the rest of the photo.
  std::string behind = photo.substr(0, 2);
  for (int i = 0; i < 40; ++i)
    behind += crafted_jpeg::Marker(0xE2, std::string(30, 'x'));
  Write(folder / "behind-segments.jpeg",
        exif_segment::WithExif(behind + photo.substr(2), {8, "2025:01:01 00:00:00"}));
}

}  // namespace

// picture_seed_maker FOLDER: writes FOLDER/bitmap, icon, metafile, jpeg, exif and heif.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  // Set before the application is made, so that it starts with the offscreen platform.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);
  const std::filesystem::path top = argv[1];
  // Each pair names a subfolder and the function that fills it. The folders are made and filled in
  // this order.
  const std::pair<const char*, void (*)(const std::filesystem::path&)> kinds[] = {
      {"bitmap", BitmapSeeds}, {"icon", IconSeeds}, {"metafile", MetafileSeeds},
      {"jpeg", JpegSeeds},     {"exif", ExifSeeds}, {"heif", HeifSeeds}};
  for (const auto& [name, make] : kinds) {
    // Also creates any missing parent folders, and does nothing if the folder already exists.
    std::filesystem::create_directories(top / name);
    make(top / name);
  }
  return 0;
}
