#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

// The eight turns and mirrorings a camera records (Exif orientation 1 to 8): how pixels stored
// as the sensor read them are placed to stand upright. 1 is as stored.
namespace orientation {

// 5 to 8 lie on their side: width and height change places.
QSize UprightSize(QSize stored, int orientation);

// Copies `count` stored rows from `first` on, each `bytesPerPixel` (1 or 4) wide pixels with
// `stride` bytes between rows, into their upright places in `upright` (of the upright size).
void PlaceRows(const uchar* rows, qsizetype stride, int first, int count, QSize stored,
               int orientation, QImage& upright);

// The part of the upright picture the first `rows` stored rows fill.
QRect UprightPartOfRows(int rows, QSize stored, int orientation);

}  // namespace orientation
