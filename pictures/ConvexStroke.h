#pragma once

#include <QPolygonF>

// What a pen of half-width `reach` paints along the outline of a convex shape when it is wide
// enough to cover the shape's inside as well: every point within `reach` of the shape, as one
// convex polygon. The painter's own stroker cannot be used for such a pen: along a curve
// tighter than the pen, its outline turns back on itself and leaves holes where the pen paints.
QPolygonF ConvexStroke(const QPolygonF& outline, double reach);
