#include "pictures/MetafileWorkLimits.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace {

// Below this area the painting allowed would cut even plain drawings short.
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

double MetafileWorkLimits::PixelsWithin(const QRectF& bounds) const {
  const double pixels = PixelsOf(bounds.intersected(area_));
  return std::isfinite(pixels) ? pixels : PixelsOf(area_);
}

double MetafileWorkLimits::PixelsAlong(double length, double penPixels) const {
  // No more of a line shows than the area's perimeter, nor more of a pen than its diagonal;
  // the pen's ends reach half its width beyond the line's.
  const double pen = std::clamp(penPixels, 1.0, std::hypot(area_.width(), area_.height()));
  const double pixels = (std::min(length, 2 * (area_.width() + area_.height())) + pen) * pen;
  return std::isfinite(pixels) ? std::min(pixels, PixelsOf(area_)) : PixelsOf(area_);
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

bool MetafileWorkLimits::Take(double pixels, std::uint64_t work) {
  if (spent_) return false;
  if (!(pixels <= paintedLeft_) || work > workLeft_) {
    spent_ = true;
    return false;
  }
  paintedLeft_ -= pixels;
  workLeft_ -= work;
  return true;
}
