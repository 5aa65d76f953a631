/*
 * Plays metafile drawing records onto a QPainter. A current State holds the mapping, pen, brush,
 * font, position and text settings, with a stack of saved states and a table of created objects.
 * Each drawing call composes the logical-to-device transform and rejects it when it is not finite
 * or not invertible. It then estimates the device pixels and work the shape costs and charges them
 * to limits_, which is built from the painter's reachable area. Only then does it set the
 * painter's pen and brush and draw, so one corrupt or hostile record cannot paint without bound.
 */
#include "pictures/MetafileCanvas.h"

#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

#include "pictures/ConvexStroke.h"

namespace {

// Numbered from 1 in this order; SetMapMode accepts only values from kText to kAnisotropic, and
// any other value keeps the current mode.
enum MapMode : unsigned {
  kText = 1,
  kLoMetric,
  kHiMetric,
  kLoEnglish,
  kHiEnglish,
  kTwips,
  kIsotropic,
  kAnisotropic
};

// Millimetres per logical unit of the physical map modes.
double MillimetresPerUnit(unsigned mode) {
  switch (mode) {
    case kLoMetric:
      return 0.1;
    case kHiMetric:
      return 0.01;
    case kLoEnglish:
      return 0.254;
    case kHiEnglish:
      return 0.0254;
    case kTwips:
      return 25.4 / 1440;
    // Zero marks the modes with no physical unit; LogicalToDevice takes it as the sign to scale by
    // the extents instead, or not at all in text mode.
    default:
      return 0;
  }
}

// All nine entries are checked, so a NaN or infinity from extreme extents or world transforms is
// caught before the painter sees it.
bool Finite(const QTransform& t) {
  for (const double v :
       {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()}) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// A window extent of zero would divide by zero, so it is read as scale 1; a viewport of 200 over a
// window of 100 gives 2.
double Ratio(double viewport, double window) {
  return window == 0 ? 1 : viewport / window;
}

// The smallest and the largest factor by which the transform stretches a length: the
// singular values of its linear part.
std::pair<double, double> Stretches(const QTransform& t) {
  // a is the sum of the squared singular values and det their product, so they are the roots of x²
  // − a·x + det²; for a scale of 2 by 3: a = 13, det = 6, root = 5, giving 2 and 3.
  const double a = t.m11() * t.m11() + t.m12() * t.m12() + t.m21() * t.m21() + t.m22() * t.m22();
  const double det = t.m11() * t.m22() - t.m12() * t.m21();
  // The max with zero absorbs rounding that could make the discriminant slightly negative for a
  // uniform scale.
  const double root = std::sqrt(std::max(a * a - 4 * det * det, 0.0));
  return {std::sqrt(std::max((a - root) / 2, 0.0)), std::sqrt((a + root) / 2)};
}

// The device pixels the painter can reach: its device, cut to its clip.
QRectF DeviceArea(const QPainter& painter) {
  const QPaintDevice& device = *painter.device();
  QRectF area(0, 0, device.width() * device.devicePixelRatio(),
              device.height() * device.devicePixelRatio());
  if (painter.hasClipping()) {
    area &= painter.deviceTransform().mapRect(painter.clipBoundingRect());
  }
  return area;
}

// An index with this top bit set names a built-in object by its other bits instead of a slot of
// the table.
constexpr std::uint32_t kStockBit = 0x80000000;
// Beyond this size text cannot be read anyway, and its glyphs would take long to make.
constexpr double kLargestTextPixels = 2048;
// TextOut skips strings longer than this many characters.
constexpr int kLongestText = 4096;
constexpr double kWidestCharacter = 4;  // in character heights

MetafileCanvas::Object StockObject(std::uint32_t stock) {
  using Brush = MetafileCanvas::Brush;
  using Pen = MetafileCanvas::Pen;
  switch (stock) {
    case 0:
      return Brush{0, Qt::white};
    case 1:
      return Brush{0, QColor(0xC0, 0xC0, 0xC0)};
    case 2:
      return Brush{0, QColor(0x80, 0x80, 0x80)};
    case 3:
      return Brush{0, QColor(0x40, 0x40, 0x40)};
    case 4:
      return Brush{0, Qt::black};
    case 5:
      // Brush style 1 is the one PrepareShape never fills with.
      return Brush{1};
    case 6:
      return Pen{0, 0, Qt::white};
    case 7:
      return Pen{0, 0, Qt::black};
    case 8:
      // Pen style 5 maps to Qt::NoPen in PenStyle.
      return Pen{5};
    case 18:
      return Brush{0, Qt::white};
    case 19:
      return Pen{0, 0, Qt::black};
    default:
      // Every number from 10 to 17 gives a default font; any other number gives an empty object,
      // which SelectObject ignores.
      return stock >= 10 && stock <= 17 ? MetafileCanvas::Object(MetafileCanvas::Font{})
                                        : MetafileCanvas::Object();
  }
}

Qt::PenStyle PenStyle(unsigned style) {
  // Only the low four bits choose the dash; higher bits are ignored, and unknown values draw
  // solid.
  switch (style & 0xF) {
    case 1:
      return Qt::DashLine;
    case 2:
      return Qt::DotLine;
    case 3:
      return Qt::DashDotLine;
    case 4:
      return Qt::DashDotDotLine;
    case 5:
      return Qt::NoPen;
    default:
      return Qt::SolidLine;
  }
}

Qt::BrushStyle HatchStyle(unsigned hatch) {
  switch (hatch) {
    case 0:
      return Qt::HorPattern;
    case 1:
      return Qt::VerPattern;
    case 2:
      return Qt::FDiagPattern;
    case 3:
      return Qt::BDiagPattern;
    case 4:
      return Qt::CrossPattern;
    default:
      return Qt::DiagCrossPattern;
  }
}

// The charge grows with the element count, so a path of a million points costs a million point
// works on top of one line.
std::uint64_t PathWork(const QPainterPath& path) {
  return MetafileWorkLimits::kLineWork +
         MetafileWorkLimits::kPointWork * static_cast<std::uint64_t>(path.elementCount());
}

QPainterPath PathThrough(QPointF start, const std::vector<QPointF>& points, bool curves) {
  QPainterPath path(start);
  if (curves) {
    // Each curve takes three points, two controls and an end; one or two trailing points that do
    // not fill a triple are dropped.
    for (std::size_t i = 0; i + 2 < points.size(); i += 3) {
      path.cubicTo(points[i], points[i + 1], points[i + 2]);
    }
  } else {
    for (const QPointF& point : points)
      path.lineTo(point);
  }
  return path;
}

}  // namespace

// frameToDevice is applied last in LogicalToDevice; framePixelsPerMm sets the scale of the
// physical map modes.
MetafileCanvas::MetafileCanvas(QPainter& painter, const QTransform& frameToDevice,
                               double framePixelsPerMm)
    : painter_(painter),
      frameToDevice_(frameToDevice),
      framePixelsPerMm_(framePixelsPerMm),
      limits_(DeviceArea(painter)) {}

// Scales and shifts so the frame's corners land on the target's: frame (10, 10, 100×50) onto (0,
// 0, 200×100) gives sx = sy = 2 and offsets −20, −20. A zero frame side keeps scale 1 on that
// axis.
QTransform MetafileCanvas::FrameOnto(const QRectF& frame, const QRectF& target) {
  const double sx = Ratio(target.width(), frame.width());
  const double sy = Ratio(target.height(), frame.height());
  return QTransform(sx, 0, 0, sy, target.left() - frame.left() * sx,
                    target.top() - frame.top() * sy);
}

void MetafileCanvas::SetMapMode(unsigned mode) {
  if (mode >= kText && mode <= kAnisotropic) state_.mapMode = mode;
}

void MetafileCanvas::SetWindowOrg(QPointF origin) {
  state_.windowOrg = origin;
}
void MetafileCanvas::SetWindowExt(QSizeF extent) {
  state_.windowExt = extent;
}
void MetafileCanvas::SetViewportOrg(QPointF origin) {
  state_.viewportOrg = origin;
}
void MetafileCanvas::SetViewportExt(QSizeF extent) {
  state_.viewportExt = extent;
}

// A non-finite world transform is ignored, and the last one is kept.
void MetafileCanvas::SetWorldTransform(const QTransform& world) {
  if (Finite(world)) state_.world = world;
}

void MetafileCanvas::ModifyWorldTransform(const QTransform& world, unsigned mode) {
  switch (mode) {
    case 1:
      state_.world = QTransform();
      break;
    case 2:
      // Qt's transforms act on row vectors, so world * state_.world applies the new transform
      // before the current one; mode 3 applies it after. Modes outside 1 to 4 change nothing.
      SetWorldTransform(world * state_.world);
      break;
    case 3:
      SetWorldTransform(state_.world * world);
      break;
    case 4:
      SetWorldTransform(world);
      break;
    default:
      break;
  }
}

void MetafileCanvas::StoreObject(std::size_t index, Object object) {
  // A corrupt index must not grow the table without bound.
  if (index >= 0x10000) return;
  // Indices below 65536 grow the table, filling any gap with empty slots.
  if (index >= objects_.size()) objects_.resize(index + 1);
  objects_[index] = std::move(object);
}

void MetafileCanvas::StoreInFreeSlot(Object object) {
  // No slot below firstFree_ is free, so a file of nothing but creations costs no search of
  // the whole table per record.
  const auto free = std::find_if(
      objects_.begin() + static_cast<std::ptrdiff_t>(std::min(firstFree_, objects_.size())),
      objects_.end(), [](const Object& o) { return std::holds_alternative<std::monostate>(o); });
  const auto slot = static_cast<std::size_t>(free - objects_.begin());
  // The slot just filled is not free, so the next search can start after it.
  firstFree_ = slot + 1;
  if (free == objects_.end()) {
    // At the end of the table the object is appended through StoreObject, so beyond its bound of
    // 65536 slots the object is dropped.
    StoreObject(slot, std::move(object));
  } else {
    *free = std::move(object);
  }
}

void MetafileCanvas::SelectObject(std::uint32_t index) {
  // An index past the table or an empty slot selects nothing; the selected object is copied into
  // the state, so a later DeleteObject leaves the selection in place.
  const Object object = (index & kStockBit) != 0  ? StockObject(index & ~kStockBit)
                        : index < objects_.size() ? objects_[index]
                                                  : Object();
  if (const auto* pen = std::get_if<Pen>(&object)) state_.pen = *pen;
  if (const auto* brush = std::get_if<Brush>(&object)) state_.brush = *brush;
  if (const auto* font = std::get_if<Font>(&object)) state_.font = *font;
}

void MetafileCanvas::DeleteObject(std::uint32_t index) {
  if (index >= objects_.size()) return;
  objects_[index] = std::monostate();
  // Lowers the search start, so the next StoreInFreeSlot reuses this slot first.
  firstFree_ = std::min<std::size_t>(firstFree_, index);
}

void MetafileCanvas::SaveState() {
  // Saves beyond 65536 levels are dropped, so a later restore may find fewer levels than the file
  // pushed.
  if (saved_.size() < 0x10000) saved_.push_back(state_);
}

void MetafileCanvas::RestoreState(int which) {
  // Negative: that many levels back; positive: the level of that number.
  const auto depth = static_cast<long long>(saved_.size());
  // With three saved levels, −1 keeps 2 and restores saved_[2], the latest; 2 restores saved_[1]
  // and drops it and all above. Zero or any level out of range does nothing.
  const long long keep = which < 0 ? depth + which : static_cast<long long>(which) - 1;
  if (keep < 0 || keep >= depth) return;
  state_ = saved_[static_cast<std::size_t>(keep)];
  saved_.resize(static_cast<std::size_t>(keep));
}

QTransform MetafileCanvas::LogicalToDevice() const {
  const State& s = state_;
  double sx = 1, sy = 1;
  if (const double mm = MillimetresPerUnit(s.mapMode); mm != 0) {
    // One unit is a fixed length on the frame, with y pointing up: low metric at 4 pixels per mm
    // gives sx 0.4 and sy −0.4.
    sx = mm * framePixelsPerMm_;
    sy = -sx;
  } else if (s.mapMode == kIsotropic || s.mapMode == kAnisotropic) {
    sx = Ratio(s.viewportExt.width(), s.windowExt.width());
    sy = Ratio(s.viewportExt.height(), s.windowExt.height());
    // Isotropic takes the smaller magnitude for both axes but keeps each axis's sign, so shapes
    // keep their proportions while still able to flip.
    if (s.mapMode == kIsotropic) {
      const double scale = std::min(std::abs(sx), std::abs(sy));
      sx = std::copysign(scale, sx);
      sy = std::copysign(scale, sy);
    }
  }
  // Maps the window origin onto the viewport origin; text mode keeps sx and sy at 1.
  const QTransform page(sx, 0, 0, sy, s.viewportOrg.x() - s.windowOrg.x() * sx,
                        s.viewportOrg.y() - s.windowOrg.y() * sy);
  // Row-vector order: world first, then page, then frame to device.
  return s.world * page * frameToDevice_;
}

bool MetafileCanvas::PrepareShape(bool filled, const QRectF& outline, std::uint64_t work,
                                  const QPainterPath* path) {
  const QTransform transform = LogicalToDevice();
  // Nothing is drawn once the limits are spent or the transform cannot be used, since a
  // non-invertible transform would collapse the shape.
  if (limits_.Spent() || !Finite(transform) || !transform.isInvertible()) return false;
  const Pen& pen = state_.pen;
  const Qt::PenStyle style = PenStyle(pen.style);
  const Brush& brush = state_.brush;
  // Brush style 1 is hollow: a filled shape with it gets only its outline.
  const bool fills = filled && brush.style != 1;
  if (style == Qt::NoPen && !fills) return false;

  // The pen in device pixels, as wide as the transform makes it in its widest direction.
  const auto [narrowest, widest] = Stretches(transform);
  // A pen of width zero or less counts as one pixel whatever the transform; any other pen is
  // stretched in the widest direction, so width 3 under a 2 by 5 scale counts as 15 pixels.
  const double penPixels = style == Qt::NoPen ? 0 : pen.width <= 0 ? 1 : pen.width * widest;
  const QRectF outlineOnDevice = transform.mapRect(outline);
  // Square ends and joins reach a little beyond half the pen's width.
  const double reach = penPixels + 1;
  const QRectF painted = outlineOnDevice.adjusted(-reach, -reach, reach, reach);
  // A shape wholly outside the reachable area costs nothing and draws nothing.
  if (!limits_.Reaches(painted)) return false;
  // The brush paints within the bounds, the pen along the outline: each line of a path, or
  // around the bounds of a closed shape.
  const double bounded = limits_.PixelsWithin(painted);
  double pixels = fills ? bounded : 0;
  if (style != Qt::NoPen && path != nullptr) {
    QPointF last;
    for (int i = 0; i < path->elementCount(); ++i) {
      const QPointF point = transform.map(QPointF(path->elementAt(i)));
      if (!path->elementAt(i).isMoveTo()) {
        // Each segment's device length, moves excepted, is charged at the pen's width; curve
        // control points are taken as if joined by straight lines.
        pixels += limits_.PixelsAlong(QLineF(last, point).length(), penPixels);
      }
      last = point;
    }
  } else if (style != Qt::NoPen) {
    const double around = 2 * (outlineOnDevice.width() + outlineOnDevice.height());
    // Capped at the bounded area: an outline covers no more pixels than the box around it.
    pixels += std::min(limits_.PixelsAlong(around, penPixels), bounded);
  }
  // When Take refuses the charge, the shape is skipped.
  if (!limits_.Take(pixels, work)) return false;

  painter_.setTransform(transform);
  penReach_ = 0;
  if (style == Qt::NoPen) {
    painter_.setPen(Qt::NoPen);
  } else {
    const double widestPen = limits_.WidestPen(outlineOnDevice);
    // A pen wider than the limits allow in the narrowest direction is narrowed to widestPen /
    // narrowest, which bounds its device width.
    const double width =
        pen.width > 0 && pen.width * narrowest > widestPen ? widestPen / narrowest : pen.width;
    // Wider than one unit, the pen draws solid whatever its dash style.
    QPen qpen(pen.color, width, width > 1 ? Qt::SolidLine : style);
    // A width of zero or less becomes a cosmetic one-pixel pen, unaffected by the transform.
    qpen.setCosmetic(width <= 0);
    if (width <= 0) qpen.setWidth(1);
    painter_.setPen(qpen);
    // Half the pen's narrowest device width: how far a wide stroke reaches on each side of the
    // outline, read by PaintSwallowedShape.
    penReach_ = width > 1 ? width * narrowest / 2 : 0;
  }
  if (!fills) {
    painter_.setBrush(Qt::NoBrush);
  } else {
    // Brush style 2 hatches by its hatch number; any other filling style paints solid.
    painter_.setBrush(
        QBrush(brush.color, brush.style == 2 ? HatchStyle(brush.hatch) : Qt::SolidPattern));
  }
  return true;
}

bool MetafileCanvas::PaintSwallowedShape(const QPainterPath& shape) {
  const QPolygonF outline = shape.toFillPolygon(painter_.transform());
  const QRectF bounds = outline.boundingRect();
  // Only when the pen's reach is at least half the shape's smaller device side does the stroke
  // cover the whole interior; a 10 by 30 pixel ellipse is swallowed by a reach of 5 or more.
  // Otherwise the caller draws as usual.
  if (penReach_ < std::min(bounds.width(), bounds.height()) / 2) return false;
  const QColor color = painter_.pen().color();
  painter_.save();
  // The outline is already in device pixels, so the transform is reset and the stroke is painted
  // as one polygon in the pen's colour.
  painter_.resetTransform();
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(color);
  painter_.drawPolygon(ConvexStroke(outline, penReach_));
  painter_.restore();
  return true;
}

void MetafileCanvas::StrokePath(const QPainterPath& path) {
  if (PrepareShape(false, path.controlPointRect(), PathWork(path), &path)) painter_.drawPath(path);
}

void MetafileCanvas::FillAndStrokePath(const QPainterPath& path) {
  if (PrepareShape(true, path.controlPointRect(), PathWork(path), &path)) painter_.drawPath(path);
}

void MetafileCanvas::LineTo(QPointF point) {
  QPainterPath line(state_.position);
  line.lineTo(point);
  if (PrepareShape(false, QRectF(state_.position, point).normalized(),
                   MetafileWorkLimits::kLineWork, &line)) {
    painter_.drawLine(state_.position, point);
  }
  // The current position moves even when the line was not drawn.
  state_.position = point;
}

void MetafileCanvas::Rectangle(const QRectF& rect) {
  // The painter strokes straight lines of any width soundly.
  if (PrepareShape(true, rect.normalized(), MetafileWorkLimits::kRectangleWork)) {
    painter_.drawRect(rect.normalized());
  }
}

void MetafileCanvas::RoundRect(const QRectF& rect, QSizeF corner) {
  if (!PrepareShape(true, rect.normalized(), MetafileWorkLimits::kCurvedShapeWork)) return;
  // The corner size is a full width and height, while the painter takes radii, so each side is
  // halved.
  const double rx = std::abs(corner.width()) / 2, ry = std::abs(corner.height()) / 2;
  if (penReach_ > 0) {
    QPainterPath shape;
    shape.addRoundedRect(rect.normalized(), rx, ry);
    if (PaintSwallowedShape(shape)) return;
  }
  painter_.drawRoundedRect(rect.normalized(), rx, ry);
}

void MetafileCanvas::Ellipse(const QRectF& rect) {
  if (!PrepareShape(true, rect.normalized(), MetafileWorkLimits::kCurvedShapeWork)) return;
  if (penReach_ > 0) {
    QPainterPath shape;
    shape.addEllipse(rect.normalized());
    if (PaintSwallowedShape(shape)) return;
  }
  painter_.drawEllipse(rect.normalized());
}

void MetafileCanvas::Polyline(const std::vector<QPointF>& points) {
  // Fewer than two points draw nothing and leave no state changed.
  if (points.size() < 2) return;
  StrokePath(PathThrough(points.front(), {points.begin() + 1, points.end()}, false));
}

void MetafileCanvas::PolylineTo(const std::vector<QPointF>& points) {
  if (points.empty()) return;
  StrokePath(PathThrough(state_.position, points, false));
  state_.position = points.back();
}

void MetafileCanvas::PolyBezier(const std::vector<QPointF>& points) {
  if (points.size() < 4) return;
  StrokePath(PathThrough(points.front(), {points.begin() + 1, points.end()}, true));
}

void MetafileCanvas::PolyBezierTo(const std::vector<QPointF>& points) {
  if (points.size() < 3) return;
  StrokePath(PathThrough(state_.position, points, true));
  // The new position is the end of the last complete curve: with 7 points, two curves use 6 and it
  // becomes points[5].
  state_.position = points[(points.size() / 3) * 3 - 1];
}

void MetafileCanvas::Polygons(const std::vector<std::vector<QPointF>>& polygons) {
  QPainterPath path;
  // The fill rule follows the state's winding flag for all the polygons together.
  path.setFillRule(state_.winding ? Qt::WindingFill : Qt::OddEvenFill);
  for (const auto& polygon : polygons) {
    // Polygons of fewer than two points are skipped; each other polygon is closed back to its
    // first point.
    if (polygon.size() < 2) continue;
    path.addPolygon(QPolygonF(QList<QPointF>(polygon.begin(), polygon.end())));
    path.closeSubpath();
  }
  if (!path.isEmpty()) FillAndStrokePath(path);
}

void MetafileCanvas::Polylines(const std::vector<std::vector<QPointF>>& polylines) {
  // Each polyline is prepared and charged on its own, so one that is refused does not stop the
  // rest.
  for (const auto& polyline : polylines)
    Polyline(polyline);
}

void MetafileCanvas::TextOut(QPointF reference, const QString& text) {
  const QTransform transform = LogicalToDevice();
  if (text.isEmpty() || text.size() > kLongestText || !Finite(transform)) return;
  // Text is never mirrored or stretched: only its anchor and its height are mapped.
  const bool updatesPosition = (state_.textAlign & 1) != 0;
  const QPointF anchor = transform.map(updatesPosition ? state_.position : reference);
  // The device length of one logical unit straight down, so rotation or mirroring does not change
  // the height.
  const double unitHeight =
      QLineF(transform.map(QPointF(0, 0)), transform.map(QPointF(0, 1))).length();
  // A height of zero takes 12 units; a negative height counts by its magnitude.
  const double logicalHeight = state_.font.height == 0 ? 12 : std::abs(state_.font.height);
  const double pixels = logicalHeight * unitHeight;
  // Text under one pixel or above the tallest allowed is not drawn; the negated test also rejects
  // a NaN height.
  if (!(pixels >= 1 && pixels <= std::min(kLargestTextPixels, limits_.TallestText())) ||
      limits_.Spent()) {
    return;
  }
  // No character is wider than a few times its height: text that cannot reach the area is
  // not laid out at all, unless its width is needed for the next position.
  const double reach = (kWidestCharacter * static_cast<double>(text.size()) + 2) * pixels;
  // Ten characters at 20 pixels give a square reaching 840 pixels around the anchor.
  if (!updatesPosition &&
      !limits_.Reaches(QRectF(anchor - QPointF(reach, reach), anchor + QPointF(reach, reach)))) {
    return;
  }

  // A font with no face name falls back to a fixed face.
  QFont font(state_.font.face.isEmpty() ? QStringLiteral("IPAGothic") : state_.font.face);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  // Weights are clamped to 1 to 1000 before being passed as a QFont weight.
  font.setWeight(static_cast<QFont::Weight>(std::clamp(state_.font.weight, 1, 1000)));
  font.setItalic(state_.font.italic);
  font.setUnderline(state_.font.underline);
  font.setStrikeOut(state_.font.strikeOut);
  const QFontMetricsF metrics(font);
  const double width = metrics.horizontalAdvance(text);
  // Bits 1 and 2 pick the horizontal anchor (6 centre, 2 right, otherwise left); bits 3 and 4 pick
  // the vertical one (24 baseline, 8 bottom, otherwise top).
  const unsigned horizontal = state_.textAlign & 6, vertical = state_.textAlign & 24;
  const double dx = horizontal == 6 ? -width / 2 : horizontal == 2 ? -width : 0;
  const double dy = vertical == 24 ? 0 : vertical == 8 ? -metrics.descent() : metrics.ascent();

  QTransform placing;
  placing.translate(anchor.x(), anchor.y());
  // Escapement counts tenths of a degree; its sign is flipped for the painter's rotation.
  placing.rotate(-state_.font.escapement / 10);
  const QRectF box(dx, dy - metrics.ascent(), width, metrics.height());
  // The rotated text box's pixels and a cost per character are charged before anything is painted.
  if (!limits_.Take(limits_.PixelsWithin(placing.mapRect(box)),
                    MetafileWorkLimits::kTextWork + MetafileWorkLimits::kCharacterWork *
                                                        static_cast<std::uint64_t>(text.size()))) {
    return;
  }

  painter_.save();
  painter_.setTransform(placing);
  // An opaque background fills the whole text box, from ascent to descent, before the glyphs.
  if (state_.opaqueBackground) {
    painter_.fillRect(box, state_.backgroundColor);
  }
  painter_.setFont(font);
  painter_.setPen(state_.textColor);
  painter_.drawText(QPointF(dx, dy), text);
  painter_.restore();
  // The next position is the anchor moved right by the text's device width, mapped back to logical
  // units; the escapement's rotation is not applied to this step.
  if (updatesPosition) state_.position = transform.inverted().map(anchor + QPointF(width, 0));
}
