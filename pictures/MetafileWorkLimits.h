#pragma once

#include <QRectF>

#include <cstdint>

// What one playback of a metafile may cost, bound by the area of the device it shows in, so
// that no file can keep the window busy: a shape that paints nothing inside the area is not
// drawn, a pen wider than the area needs is narrowed to what paints the area the same, and
// once the shapes drawn have painted the area many times over, or are more than a drawing of
// the area could show, the playback ends.
class MetafileWorkLimits {
 public:
  // How many times the shapes drawn may paint the whole area, all together.
  static constexpr double kLayers = 48;
  // How many shapes, points and characters the shapes drawn may have, all together.
  static constexpr std::uint64_t kMostParts = 400000;

  // `area`: the device pixels the drawing shows in.
  explicit MetafileWorkLimits(const QRectF& area);

  // Whether a shape whose paint stays within `bounds` (device pixels) reaches the area.
  bool Reaches(const QRectF& bounds) const;

  // The widest pen (device pixels) worth stroking an outline whose bounds are `outline`: the
  // outline touches every side of its bounds, so no pixel of the area is farther from it than
  // the farthest corner of the bounds is. A pen of twice that width paints all of the area;
  // this one is twice as wide again, so that the cut corners of a pen's joins reach as far.
  double WidestPen(const QRectF& outline) const;

  // The tallest text (device pixels) worth drawing: twice the area's diagonal, beyond which
  // a character shows only a small part of itself, smaller than the area, and cannot be read.
  double TallestText() const;

  // Counts a shape drawn of `parts` (points or characters, at least one) painting within
  // `bounds`. Gives false, and counts nothing, once the playback has done its share.
  bool Take(const QRectF& bounds, std::uint64_t parts);

  bool Spent() const { return spent_; }

 private:
  QRectF area_;
  double paintedLeft_;
  std::uint64_t partsLeft_ = kMostParts;
  bool spent_ = false;
};
