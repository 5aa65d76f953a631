#pragma once

#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <functional>

// The frame, title bar included, that the window manager puts around a top-level window:
// its own once the window manager has told it, before that the frame of another shown window
// of the application, which carries the same title bar; none without a window manager.
QMargins ExpectedFrame(const QWidget& window);

// Where a placement rule puts the top-left corner of a frame of the given outer size.
using FrameRule = std::function<QPoint(const QSize& outer)>;

// What, besides the window manager's frame turning out other than expected, places the
// window again.
enum class PlaceAgain {
  OnFrame,        // only that: the user may resize the window
  OnFrameOrSize,  // also a size the window takes on being shown
};

// Gives the window, before it is placed, the size it is to have inside a frame of these
// margins.
using FrameFit = std::function<void(const QMargins& frame)>;

// Places the window so that its frame, title bar included, stands where the rule says: now,
// with the frame it expects, and again when the frame (or, as asked, the size) turns out other
// than it was placed with; `fit`, when given, sizes it first each time. A window the user has
// moved stays where it was put, a maximized or full-screen one where the window manager put
// it. Once per window; later calls do nothing.
void KeepFramePlaced(QWidget& window, FrameRule rule, PlaceAgain again, FrameFit fit = {});
