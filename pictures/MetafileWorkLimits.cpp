#include "pictures/MetafileWorkLimits.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace {

// Below this area the counts of a small picture would cut even plain drawings short.
constexpr double kSmallestCountedArea = 256.0 * 256.0;

double PixelsOf(const QRectF& r) {
  return std::max(r.width(), 0.0) * std::max(r.height(), 0.0);
}

}  // namespace

MetafileWorkLimits::MetafileWorkLimits(const QRectF& area)
    : area_(area), paintedLeft_(kLayers * std::max(PixelsOf(area), kSmallestCountedArea)) {}

bool MetafileWorkLimits::Reaches(const QRectF& bounds) const {
  // Bounds beyond any number, or not a number at all, count as reaching.
  return !(bounds.right() < area_.left() || bounds.left() > area_.right() ||
           bounds.bottom() < area_.top() || bounds.top() > area_.bottom());
}

double MetafileWorkLimits::WidestPen(const QRectF& outline) const {
  double farthest = 0;
  for (const QPointF a :
       {area_.topLeft(), area_.topRight(), area_.bottomLeft(), area_.bottomRight()}) {
    for (const QPointF b :
         {outline.topLeft(), outline.topRight(), outline.bottomLeft(), outline.bottomRight()}) {
      farthest = std::max(farthest, QLineF(a, b).length());
    }
  }
  // A few pixels more for the rounding of the stroke's edges.
  return 4 * farthest + 4;
}

double MetafileWorkLimits::TallestText() const {
  return 2 * std::hypot(area_.width(), area_.height());
}

bool MetafileWorkLimits::Take(const QRectF& bounds, std::uint64_t parts) {
  if (spent_) return false;
  const QRectF painted = bounds.intersected(area_);
  const double pixels = std::isfinite(PixelsOf(painted)) ? PixelsOf(painted) : PixelsOf(area_);
  parts = std::max<std::uint64_t>(parts, 1);
  if (pixels > paintedLeft_ || parts > partsLeft_) {
    spent_ = true;
    return false;
  }
  paintedLeft_ -= pixels;
  partsLeft_ -= parts;
  return true;
}
