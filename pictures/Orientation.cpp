/*
 * Places pixels stored in a camera's orientation into an upright image, for the eight Exif
 * orientations. UprightSize gives the size the upright image must have. PlaceRows then copies
 * batches of stored rows into that already allocated image, which must be 8 or 32 bits deep.
 * UprightPartOfRows tells which upright rectangle the rows copied so far fill.
 */
#include "pictures/Orientation.h"

#include <algorithm>
#include <cstring>

namespace orientation {

namespace {

bool OnItsSide(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

// Where the stored pixel (x, y) of a picture of `stored` size stands upright.
QPoint Upright(int x, int y, QSize stored, int orientation) {
  // Mirrored coordinates: in a 4 by 3 picture under orientation 6, stored (0, 0) has bottom 2 and
  // lands at (2, 0), the top right corner of the 3 by 4 upright picture.
  const int right = stored.width() - 1 - x, bottom = stored.height() - 1 - y;
  switch (orientation) {
    case 2:
      return {right, y};
    case 3:
      return {right, bottom};
    case 4:
      return {x, bottom};
    case 5:
      return {y, x};
    case 6:
      return {bottom, x};
    case 7:
      return {bottom, right};
    case 8:
      return {y, right};
    // Any other value, 1 or out of range, leaves the pixel where it is.
    default:
      return {x, y};
  }
}

template <typename Pixel>
void PlaceRow(const uchar* row, uchar* firstPlace, qsizetype step, int width) {
  const auto* in = reinterpret_cast<const Pixel*>(row);
  uchar* place = firstPlace;
  for (int x = 0; x < width; ++x, place += step)
    std::memcpy(place, in + x, sizeof(Pixel));
}

}  // namespace

QSize UprightSize(QSize stored, int orientation) {
  return OnItsSide(orientation) ? stored.transposed() : stored;
}

void PlaceRows(const uchar* rows, qsizetype stride, int first, int count, QSize stored,
               int orientation, QImage& upright) {
  // A depth of 32 gives 4 bytes a pixel, 8 gives 1.
  const int bytesPerPixel = upright.depth() / 8;
  const qsizetype line = upright.bytesPerLine();
  uchar* const bits = upright.bits();
  const auto at = [&](QPoint p) { return bits + p.y() * line + p.x() * bytesPerPixel; };
  for (int i = 0; i < count; ++i) {
    const int y = first + i;
    // Along a stored row the upright place moves by the same step at each pixel.
    uchar* const start = at(Upright(0, y, stored, orientation));
    // Under orientation 6 the step is a whole line down, under 2 it is one pixel to the left; a
    // one-pixel-wide row copies a single pixel, so its step does not matter.
    const qsizetype step =
        stored.width() > 1 ? at(Upright(1, y, stored, orientation)) - start : bytesPerPixel;
    const uchar* row = rows + i * stride;
    if (bytesPerPixel == 4) {
      PlaceRow<quint32>(row, start, step, stored.width());
    } else {
      PlaceRow<uchar>(row, start, step, stored.width());
    }
  }
}

QRect UprightPartOfRows(int rows, QSize stored, int orientation) {
  if (rows <= 0) return {};
  // The first stored pixel and the last pixel of the last row land on opposite corners of the
  // filled block. For 4 by 3 under orientation 6 with 2 rows, these are (2, 0) and (1, 3), giving
  // columns 1 to 2.
  const QPoint a = Upright(0, 0, stored, orientation);
  const QPoint b = Upright(stored.width() - 1, rows - 1, stored, orientation);
  return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
               QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

}  // namespace orientation
