#include "pictures/ConvexStroke.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// How far the polygon of the pen's round end may fall inside the circle, in pixels.
constexpr double kTolerance = 0.25;
constexpr int kFewestDirections = 8, kMostDirections = 1024;

double Cross(QPointF o, QPointF a, QPointF b) {
  return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// The convex hull of the points, counter-clockwise (monotone chain).
QPolygonF Hull(std::vector<QPointF> points) {
  if (points.size() < 3) return QPolygonF(QList<QPointF>(points.begin(), points.end()));
  std::sort(points.begin(), points.end(), [](QPointF a, QPointF b) {
    return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
  });
  std::vector<QPointF> hull(2 * points.size());
  std::size_t k = 0;
  for (const QPointF p : points) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0)
      --k;
    hull[k++] = p;
  }
  const std::size_t lower = k + 1;
  for (auto p = points.rbegin() + 1; p != points.rend(); ++p) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], *p) <= 0)
      --k;
    hull[k++] = *p;
  }
  // The last point is the first one again.
  return QPolygonF(QList<QPointF>(hull.begin(), hull.begin() + static_cast<std::ptrdiff_t>(k - 1)));
}

// Rotates a convex polygon to start at its lowest point (the least y, then the least x).
std::vector<QPointF> FromLowest(const QPolygonF& polygon) {
  const auto lowest = std::min_element(polygon.begin(), polygon.end(), [](QPointF a, QPointF b) {
    return a.y() < b.y() || (a.y() == b.y() && a.x() < b.x());
  });
  std::vector<QPointF> points(lowest, polygon.end());
  points.insert(points.end(), polygon.begin(), lowest);
  return points;
}

// The sum of two convex counter-clockwise polygons: their edges merged in the order of their
// directions.
QPolygonF ConvexSum(const QPolygonF& a, const QPolygonF& b) {
  std::vector<QPointF> p = FromLowest(a), q = FromLowest(b);
  const std::size_t n = p.size(), m = q.size();
  p.push_back(p[0]);
  p.push_back(p[1 % n]);
  q.push_back(q[0]);
  q.push_back(q[1 % m]);
  QPolygonF sum;
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    sum.push_back(p[i] + q[j]);
    const double turn = Cross(QPointF(), p[i + 1] - p[i], q[j + 1] - q[j]);
    if (turn >= 0 && i < n) ++i;
    if (turn <= 0 && j < m) ++j;
  }
  return sum;
}

}  // namespace

QPolygonF ConvexStroke(const QPolygonF& outline, double reach) {
  if (outline.isEmpty() || !(reach > 0)) return outline;
  // Enough directions that the round end is within the tolerance of the circle.
  const double step = std::acos(std::max(1 - kTolerance / reach, -1.0));
  const int directions =
      std::clamp(static_cast<int>(std::ceil(std::numbers::pi / std::max(step, 1e-9))),
                 kFewestDirections, kMostDirections);
  // Around a circle of radius reach / cos(half a step), so that the polygon holds the circle.
  const double radius = reach / std::cos(std::numbers::pi / directions);
  QPolygonF pen;
  for (int i = 0; i < directions; ++i) {
    const double angle = 2 * std::numbers::pi * i / directions;
    pen.push_back(QPointF(radius * std::cos(angle), radius * std::sin(angle)));
  }
  return ConvexSum(Hull(std::vector<QPointF>(outline.begin(), outline.end())), pen);
}
