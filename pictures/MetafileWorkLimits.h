#pragma once

#include <QRectF>

#include <cstdint>

// What one playback of a metafile may cost, bound by the area of the device it shows in, so
// that no file can keep the window busy: a shape that paints nothing inside the area is not
// drawn, a pen wider than the area needs is narrowed to what paints the area the same, text
// too tall to be read there is left out, and once the shapes drawn have painted the area many
// times over, or have taken the work of as many shapes as a drawing can usefully hold, the
// playback ends.
class MetafileWorkLimits {
 public:
  // How many times the shapes drawn may paint the whole area, all together.
  static constexpr double kLayers = 48;
  // The work the shapes drawn may take, all together, in units of about a microsecond of
  // drawing on a desktop machine; then the most work each kind of shape was measured to take.
  static constexpr std::uint64_t kMostWork = 200000;
  static constexpr std::uint64_t kLineWork = 2;
  static constexpr std::uint64_t kRectangleWork = 4;
  static constexpr std::uint64_t kCurvedShapeWork = 10;  // ellipses, rounded rectangles
  static constexpr std::uint64_t kPointWork = 5;         // for each point of a path
  static constexpr std::uint64_t kTextWork = 10;
  static constexpr std::uint64_t kCharacterWork = 4;  // for each character of a text

  // `area`: the device pixels the drawing shows in.
  explicit MetafileWorkLimits(const QRectF& area);

  // Whether a shape whose paint stays within `bounds` (device pixels) reaches the area.
  bool Reaches(const QRectF& bounds) const;

  // The pixels of the area within `bounds`.
  double PixelsWithin(const QRectF& bounds) const;

  // The pixels a pen `penPixels` wide paints along a line `length` pixels long, as far as the
  // area can show them.
  double PixelsAlong(double length, double penPixels) const;

  // The widest pen (device pixels) worth stroking an outline whose bounds are `outline`: the
  // outline touches every side of its bounds, so no pixel of the area is farther from it than
  // the farthest corner of the bounds is. A pen of twice that width paints all of the area;
  // this one is twice as wide again, so that the cut corners of a pen's joins reach as far.
  double WidestPen(const QRectF& outline) const;

  // The tallest text (device pixels) worth drawing: twice the area's diagonal, beyond which
  // a character shows only a small part of itself, smaller than the area, and cannot be read.
  double TallestText() const;

  // Counts a shape drawn that paints `pixels` of the area and takes `work`. Gives false, and
  // counts nothing, once the playback has done its share.
  bool Take(double pixels, std::uint64_t work);

  bool Spent() const { return spent_; }

 private:
  QRectF area_;
  double paintedLeft_;
  std::uint64_t workLeft_ = kMostWork;
  bool spent_ = false;
};
