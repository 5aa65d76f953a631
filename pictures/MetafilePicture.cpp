/*
 * Keeps a metafile's bytes, tells enhanced from placeable by header fields, and takes its size in
 * 96-dpi pixels from the enhanced header's frame or the placeable header's bounds. Drawing plays
 * the records into a transparent offscreen image covering only the visible part of the
 * destination. That image is kept and redrawn as is until the destination or visible part changes
 * in device pixels. Each playing is counted so callers can check that a repaint reused the image.
 */
#include "pictures/MetafilePicture.h"

#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "pictures/LittleEndian.h"
#include "pictures/MetafilePlayers.h"
#include "pictures/PictureFailures.h"
#include "pictures/PictureGeometry.h"
#include "platform/Failure.h"
#include "platform/MessageText.h"

namespace {

using namespace little_endian;

// Raised by Play only, so repaints that reuse the kept image leave it unchanged.
std::uint64_t playings = 0;

constexpr std::uint32_t kEnhancedSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kEnhancedHeaderSize = 88;
constexpr std::size_t kMetaHeaderSize = 18;
constexpr double kScreenDpi = 96;

[[noreturn]] void Invalid() {
  throw Failure(Cp932("メタファイルが不正です"));
}

// Anything failing this test is read as placeable, so a broken enhanced file fails in
// PlaceableSize.
bool IsEnhanced(std::string_view bytes) {
  return bytes.size() > 100 && U32(bytes, 0) == 1 && U32(bytes, 40) == kEnhancedSignature;
}

// The frame is in hundredths of a millimetre.
QSize EnhancedSize(std::string_view bytes) {
  const std::uint32_t headerSize = U32(bytes, 4);
  // The header must cover its fixed part and lie within the data.
  if (headerSize < kEnhancedHeaderSize || headerSize > bytes.size()) Invalid();
  // Hundredths of a millimetre to pixels at 96 per inch: a frame from 0 to 2540 gives 96. The side
  // is taken as an absolute difference, so a reversed frame still has a positive size, and it is
  // capped at 1e9 so that lround's result fits an int.
  const auto pixels = [](std::int64_t from, std::int64_t to) {
    const double size = std::abs(static_cast<double>(to - from)) * kScreenDpi / 2540;
    return static_cast<int>(std::lround(std::min(size, 1e9)));
  };
  // Width from the values at 24 and 32, height from those at 28 and 36.
  return {pixels(I32(bytes, 24), I32(bytes, 32)), pixels(I32(bytes, 28), I32(bytes, 36))};
}

// The placeable header's key and checksum (the exclusive-or of its first ten words), then
// the standard header that follows it.
QSize PlaceableSize(std::string_view bytes) {
  if (bytes.size() < kPlaceableSize) picture_failures::ShortStream();
  std::uint16_t checksum = 0;
  for (std::size_t word = 0; word < 10; ++word)
    checksum ^= U16(bytes, 2 * word);
  if (U32(bytes, 0) != kPlaceableKey || U16(bytes, 20) != checksum) Invalid();
  // The standard header must fit after the placeable one.
  if (!Holds(bytes, kPlaceableSize, kMetaHeaderSize)) Invalid();
  const std::uint16_t type = U16(bytes, kPlaceableSize),
                      headerWords = U16(bytes, kPlaceableSize + 2);
  // Type 1 or 2, and a header of nine 16-bit words.
  if ((type != 1 && type != 2) || headerWords != kMetaHeaderSize / 2) Invalid();
  // Logical units per inch; 0 is taken as the common 1440.
  const double perInch = U16(bytes, 14) == 0 ? 1440 : U16(bytes, 14);
  // For example, bounds from 0 to 1440 at 1440 units per inch give 96 pixels.
  const auto pixels = [&](int from, int to) {
    return static_cast<int>(std::lround(std::abs(to - from) * kScreenDpi / perInch));
  };
  return {pixels(I16(bytes, 6), I16(bytes, 10)), pixels(I16(bytes, 8), I16(bytes, 12))};
}

}  // namespace

MetafilePicture::MetafilePicture(ByteBuffer file)
    : records_(std::move(file)), enhanced_(IsEnhanced(records_.View())) {
  size_ = enhanced_ ? EnhancedSize(records_.View()) : PlaceableSize(records_.View());
}

void MetafilePicture::Play(QPainter& painter, const QRectF& target) const {
  ++playings;
  if (enhanced_) {
    PlayEnhancedMetafile(records_.View(), painter, target);
  } else {
    PlayPlaceableMetafile(records_.View(), painter, target);
  }
}

void MetafilePicture::Draw(QPainter& painter, const QRect& destination) const {
  // The target is one pixel smaller each way, so a side of 1 or less would leave nothing to play.
  if (destination.width() <= 1 || destination.height() <= 1) return;
  // Device pixels per logical one, the screen's ratio included.
  const qreal scale = painter.deviceTransform().m11();
  // A non-positive scale, as under a mirroring transform, falls back to 1.
  const qreal ratio = scale > 0 ? scale : 1;
  // Only the part of the destination the painter can reach is played, at device pixels.
  const QRect visible = destination.intersected(PaintableRect(painter));
  if (visible.isEmpty()) return;
  const QRect deviceDestination = OnDevice(destination, ratio),
              deviceVisible = OnDevice(visible, ratio);
  // Plays again only when the destination or visible part changes in device pixels; otherwise the
  // kept image is drawn as is.
  if (deviceDestination != playedDestination_ || deviceVisible != playedPart_) {
    // The keys are updated before allocating, so a failed allocation draws nothing and is not
    // retried until the place or size changes.
    played_ = QImage();
    playedDestination_ = deviceDestination;
    playedPart_ = deviceVisible;
    QImage image(deviceVisible.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return;
    image.fill(Qt::transparent);
    {
      // Scoped so that painting ends before the image is moved out.
      QPainter playing(&image);
      // The destination's corner relative to the visible part, in device pixels: a destination at
      // (10, 10) with ratio 2 and the visible part at (30, 20) gives (-10, 0).
      const QPointF origin = QPointF(destination.topLeft()) * ratio - deviceVisible.topLeft();
      Play(playing,
           QRectF(origin, QSizeF(destination.width() - 1, destination.height() - 1) * ratio));
    }
    // With this ratio set, drawing at logical coordinates maps the image's pixels one-to-one onto
    // device pixels.
    image.setDevicePixelRatio(ratio);
    played_ = std::move(image);
  }
  if (!played_.isNull()) painter.drawImage(QPointF(deviceVisible.topLeft()) / ratio, played_);
}

std::uint64_t MetafilePlayingsSoFar() {
  return playings;
}
