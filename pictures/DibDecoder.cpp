/*
 * Decodes a device-independent bitmap held in a byte view into a 32-bit image. DecodeDib drives
 * the steps in order: ReadHeader checks the info header and settles the colour masks, and
 * ReadPalette reads the colour table. Then either DecodeRows unpacks uncompressed rows, or
 * DecodeRunLength plays back RLE8 or RLE4 codes. The size and the allocation are checked before
 * any pixel is written. A run-length header that claims far more pixels than its codes could paint
 * is refused.
 */
#include "pictures/DibDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "pictures/LittleEndian.h"
#include "pictures/PictureFailures.h"
#include "pictures/PixelImage.h"
#include "platform/Failure.h"
#include "platform/MessageText.h"

namespace {

using namespace little_endian;

enum Compression : std::uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kAlphaBitFields = 6
};

// Used for structural faults in the header; running out of bytes goes to ShortStream instead.
[[noreturn]] void Invalid() {
  throw Failure(Cp932("ビットマップイメージが不正です"));
}

constexpr QRgb kBlack = 0xFF000000;

// Run-length codes take at least a byte for every 127 pixels they paint (runs of at most 255
// pixels in two bytes, an end code for each row); only codes that skip pixels (deltas, an
// early end) cover more. A header that claims more than its codes could paint (a kilobyte
// posing as a gigabyte of black) is refused before the image is allocated and cleared; below
// a megapixel any claim is cheap enough to take at its word.
constexpr std::uint64_t kRunLengthPixelsPerByteAtMost = 128;
constexpr std::uint64_t kPixelsAlwaysTaken = std::uint64_t{1} << 20;

// One colour channel of bit-field pixels, widened or narrowed to 8 bits.
class Channel {
 public:
  Channel() = default;
  // The shift counts the mask's trailing zeros, and the width spans its lowest to highest set bit:
  // 0x03E0 gives shift 5 and 5 bits.
  explicit Channel(std::uint32_t mask)
      : mask_(mask),
        shift_(mask == 0 ? 0 : std::countr_zero(mask)),
        bits_(mask == 0 ? 0 : 32 - std::countl_zero(mask >> shift_)) {}

  // Wider channels keep their top 8 bits, and narrower ones are scaled to 0..255. A 5-bit value of
  // 31 gives 31*255/31 = 255, and 16 gives 131.
  std::uint32_t Extract(std::uint32_t pixel) const {
    if (bits_ == 0) return 0;
    const std::uint32_t value = (pixel & mask_) >> shift_;
    if (bits_ >= 8) return value >> (bits_ - 8);
    return value * 255 / ((1u << bits_) - 1);
  }

  // An empty alpha channel leaves pixels opaque in DecodeRows.
  bool Empty() const { return bits_ == 0; }

 private:
  std::uint32_t mask_ = 0;
  int shift_ = 0;
  int bits_ = 0;
};

struct Header {
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool topDown = false;
  int bitsPerPixel = 0;
  std::uint32_t compression = kRgb;
  std::uint64_t colorsUsed = 0;
  std::size_t entrySize = 4;        // palette entry: 3 bytes after a 12-byte header, else 4
  std::size_t tableStart = 0;       // where the palette (or the colours of a deep image) starts
  std::array<Channel, 4> channels;  // red, green, blue, alpha of 16- and 32-bit pixels
};

// Accepts the 12-byte core header with unsigned 16-bit sizes, or a header of 40 bytes or more with
// signed 32-bit sizes. Any other size fails.
Header ReadHeader(const DibSource& source) {
  const std::string_view bytes = source.bytes;
  const std::size_t at = source.header;
  if (!Holds(bytes, at, 4)) picture_failures::ShortStream();
  const std::uint32_t size = U32(bytes, at);
  Header header;
  std::uint16_t planes = 0;
  if (size == 12) {
    if (!Holds(bytes, at, 12)) picture_failures::ShortStream();
    header.width = U16(bytes, at + 4);
    header.height = U16(bytes, at + 6);
    planes = U16(bytes, at + 8);
    header.bitsPerPixel = U16(bytes, at + 10);
    header.entrySize = 3;
  } else if (size >= 40) {
    // The whole stated header must be present, not just its first 40 bytes.
    if (!Holds(bytes, at, size)) picture_failures::ShortStream();
    header.width = I32(bytes, at + 4);
    header.height = I32(bytes, at + 8);
    planes = U16(bytes, at + 12);
    header.bitsPerPixel = U16(bytes, at + 14);
    header.compression = U32(bytes, at + 16);
    header.colorsUsed = U32(bytes, at + 32);
  } else {
    Invalid();
  }
  if (planes != 1) Invalid();
  // A negative height marks rows stored top-down; from here on the height is kept positive.
  if (header.height < 0) {
    header.topDown = true;
    header.height = -header.height;
  }
  // The stated height is halved and rounds down, so 33 becomes 16 and 1 becomes 0, which the next
  // check refuses.
  if (source.holdsMask) header.height /= 2;
  if (header.width <= 0 || header.height == 0) Invalid();
  // A largestSide of zero sets no limit.
  if (source.largestSide != 0 &&
      (header.width > source.largestSide || header.height > source.largestSide)) {
    Invalid();
  }

  const int bpp = header.bitsPerPixel;
  const bool known = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
  const bool fields = header.compression == kBitFields || header.compression == kAlphaBitFields;
  // Run-length codes need their matching depth and bottom-up rows, and bit fields need 16 or 32
  // bits.
  const bool valid = known && (header.compression == kRgb ||
                               (header.compression == kRle8 && bpp == 8 && !header.topDown) ||
                               (header.compression == kRle4 && bpp == 4 && !header.topDown) ||
                               (fields && (bpp == 16 || bpp == 32)));
  if (!valid) Invalid();

  header.tableStart = at + size;
  if (fields) {
    // Headers of 52 bytes and more hold the masks; after a 40-byte header they follow it.
    std::size_t masks = at + 40;
    const std::size_t maskCount = header.compression == kAlphaBitFields ? 4 : 3;
    // After a 40-byte header the masks follow it, taking 12 bytes, or 16 with alpha, and the table
    // starts after them. A 52-byte header holds three masks itself.
    if (size < 40 + 4 * maskCount) {
      if (!Holds(bytes, header.tableStart, 4 * maskCount)) picture_failures::ShortStream();
      masks = header.tableStart;
      header.tableStart += 4 * maskCount;
    }
    // Headers of 56 bytes or more also yield an alpha mask under plain bit fields.
    const std::size_t inHeader = size >= 56 ? 4 : maskCount;
    for (std::size_t i = 0; i < inHeader; ++i) {
      header.channels[i] = Channel(U32(bytes, masks + 4 * i));
    }
  } else if (bpp == 16) {
    // Without masks, 16-bit pixels are 5-5-5 with no alpha, and 32-bit pixels take their top byte
    // as alpha.
    header.channels = {Channel(0x7C00), Channel(0x03E0), Channel(0x001F), Channel()};
  } else if (bpp == 32) {
    header.channels = {Channel(0xFF0000), Channel(0xFF00), Channel(0xFF), Channel(0xFF000000)};
  }
  return header;
}

struct Palette {
  std::vector<QRgb> colors;  // every index the depth allows; those the file leaves out black
  std::uint64_t bytes = 0;   // what the file's table takes
};

// For deep images, only the table's size matters, so the pixel start can skip it.
Palette ReadPalette(const DibSource& source, const Header& header) {
  // Deep images may still carry a colour table; the pixels follow it.
  if (header.bitsPerPixel > 8) return {{}, header.colorsUsed * header.entrySize};
  const std::uint64_t full = std::uint64_t{1} << header.bitsPerPixel;
  // For example, an 8-bit image with colorsUsed 0 starts at 256 entries. If the pixels begin 100
  // bytes past the table start with 4-byte entries, only 25 are read.
  std::uint64_t count = header.colorsUsed == 0 ? full : std::min(header.colorsUsed, full);
  // A palette shorter than the depth allows ends where the pixels begin.
  if (source.pixels > header.tableStart) {
    count = std::min<std::uint64_t>(count, (source.pixels - header.tableStart) / header.entrySize);
  }
  if (!Holds(source.bytes, header.tableStart, count * header.entrySize)) {
    picture_failures::ShortStream();
  }
  // The colours are sized to the full depth, so any pixel index stays in range.
  Palette palette{std::vector<QRgb>(full, kBlack), count * header.entrySize};
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::size_t entry = header.tableStart + i * header.entrySize;
    // Entries are stored blue, green, red.
    palette.colors[i] =
        qRgb(U8(source.bytes, entry + 2), U8(source.bytes, entry + 1), U8(source.bytes, entry));
  }
  return palette;
}

QRgb* ImageRow(QImage& image, const Header& header, std::int64_t fileRow) {
  // Bottom-up files store the last image row first: with height 10, file row 0 goes to image row
  // 9.
  const std::int64_t row = header.topDown ? fileRow : header.height - 1 - fileRow;
  return reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(row)));
}

void DecodeRows(std::string_view bytes, std::size_t start, const Header& header,
                const std::vector<QRgb>& palette, bool keepsAlpha, QImage& image) {
  const int bpp = header.bitsPerPixel;
  // Each file row starts a padded stride apart, as BytesPerLine computes it.
  const std::size_t stride = pixel_image::BytesPerLine(header.width, bpp);
  const auto& [red, green, blue, alpha] = header.channels;
  const bool withAlpha = keepsAlpha && !alpha.Empty();
  for (std::int64_t y = 0; y < header.height; ++y) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data() + start + y * stride);
    QRgb* out = ImageRow(image, header, y);
    for (std::int64_t x = 0; x < header.width; ++x) {
      switch (bpp) {
        case 1:
          // The leftmost pixel is in the high bit, or in the high nibble at 4 bits.
          out[x] = palette[(in[x / 8] >> (7 - x % 8)) & 1];
          break;
        case 4:
          out[x] = palette[(in[x / 2] >> (x % 2 ? 0 : 4)) & 0xF];
          break;
        case 8:
          out[x] = palette[in[x]];
          break;
        case 24:
          out[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
          break;
        default: {
          // Pixels are little-endian words read through the channel masks.
          const std::uint32_t pixel =
              bpp == 16
                  ? std::uint32_t{in[2 * x]} | std::uint32_t{in[2 * x + 1]} << 8
                  : std::uint32_t{in[4 * x]} | std::uint32_t{in[4 * x + 1]} << 8 |
                        std::uint32_t{in[4 * x + 2]} << 16 | std::uint32_t{in[4 * x + 3]} << 24;
          out[x] =
              qRgba(static_cast<int>(red.Extract(pixel)), static_cast<int>(green.Extract(pixel)),
                    static_cast<int>(blue.Extract(pixel)),
                    withAlpha ? static_cast<int>(alpha.Extract(pixel)) : 255);
        }
      }
    }
  }
}

// Run-length pixels: whatever the codes leave out stays black; runs that pass the row end
// or the last row are cut there. Returns where the codes ended.
std::size_t DecodeRunLength(std::string_view bytes, std::uint64_t at, const Header& header,
                            const std::vector<QRgb>& palette, QImage& image) {
  // Pixels that runs skip or leave out stay black.
  image.fill(kBlack);
  const bool nibbles = header.compression == kRle4;
  std::int64_t x = 0, y = 0;
  // Pixels outside the image are dropped, but x still advances.
  const auto put = [&](unsigned index) {
    if (x < header.width && y < header.height) ImageRow(image, header, y)[x] = palette[index];
    ++x;
  };
  while (Holds(bytes, at, 2) && y < header.height) {
    const unsigned count = U8(bytes, at), value = U8(bytes, at + 1);
    at += 2;
    // An encoded run repeats one index. Under RLE4 it alternates the high and low nibble: count 5
    // with 0x12 paints 1,2,1,2,1.
    if (count > 0) {
      for (unsigned i = 0; i < count; ++i)
        put(nibbles ? (i % 2 ? value & 0xF : value >> 4) : value);
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (!Holds(bytes, at, 2)) break;
      x += U8(bytes, at);
      y += U8(bytes, at + 1);
      at += 2;
    } else {
      // An absolute run of value pixels takes length bytes, padded to an even count. Under RLE4,
      // value 5 reads 3 bytes and advances 4.
      const std::size_t length = nibbles ? (value + 1) / 2 : value;
      if (!Holds(bytes, at, length)) break;
      for (unsigned i = 0; i < value; ++i) {
        const unsigned byte = U8(bytes, at + (nibbles ? i / 2 : i));
        put(nibbles ? (i % 2 ? byte & 0xF : byte >> 4) : byte);
      }
      at += (length + 1) / 2 * 2;
    }
  }
  // The padding of a last absolute run may lie past the end, so the result is clamped.
  return std::min(at, bytes.size());
}

}  // namespace

DibImage DecodeDib(const DibSource& source) {
  const Header header = ReadHeader(source);
  const Palette palette = ReadPalette(source, header);
  // A nonzero offset from the caller wins over the end of the table.
  const std::uint64_t start =
      source.pixels != 0 ? source.pixels : header.tableStart + palette.bytes;
  // The size is checked at 32 bits per pixel before allocation, since every output pixel takes
  // that.
  if (!pixel_image::Fits(header.width, header.height, 32)) picture_failures::OutOfMemory();

  const bool runLength = header.compression == kRle8 || header.compression == kRle4;
  const std::uint64_t pixelCount = static_cast<std::uint64_t>(header.width) * header.height;
  // Codes counts the bytes from the pixel start to the end, or zero when the start is past the
  // end.
  const std::uint64_t codes =
      source.bytes.size() - std::min<std::uint64_t>(start, source.bytes.size());
  // At most 128 pixels a byte: a 2000 x 1000 RLE8 image needs at least 15,625 bytes of codes.
  if (runLength && pixelCount > kPixelsAlwaysTaken &&
      pixelCount / kRunLengthPixelsPerByteAtMost > codes) {
    Invalid();
  }
  const std::uint64_t bytes =
      pixel_image::BytesPerLine(header.width, header.bitsPerPixel) * header.height;
  // Uncompressed rows must all be present. Run-length codes may end early and leave black.
  if (!runLength && !Holds(source.bytes, start, bytes)) picture_failures::ShortStream();

  const QImage::Format format = source.keepsAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  DibImage result{pixel_image::Allocate(static_cast<int>(header.width),
                                        static_cast<int>(header.height), format)};
  if (result.image.isNull()) picture_failures::OutOfMemory();
  // An alpha channel is reported only for uncompressed 16- or 32-bit pixels with an alpha mask,
  // when the caller keeps alpha.
  result.alphaChannel =
      source.keepsAlpha && !runLength && header.bitsPerPixel >= 16 && !header.channels[3].Empty();
  if (runLength) {
    result.pixelsEnd = DecodeRunLength(source.bytes, start, header, palette.colors, result.image);
  } else {
    DecodeRows(source.bytes, start, header, palette.colors, source.keepsAlpha, result.image);
    result.pixelsEnd = start + static_cast<std::size_t>(bytes);
  }
  return result;
}
