#pragma once

#include <QPoint>
#include <QWidget>

#include <string>
#include <vector>

// What the X server and the window manager hold for a top-level widget's window.
struct XWindowFacts {
  QPoint frameTopLeft;                  // of the window manager's frame, on the screen
  QPoint clientTopLeft;                 // of the window itself, on the screen
  std::vector<long> frameExtents;       // _NET_FRAME_EXTENTS: left, right, top, bottom
  std::vector<std::string> netWmState;  // _NET_WM_STATE atom names
  bool transientFor = false;            // WM_TRANSIENT_FOR is set
};

XWindowFacts FactsOf(const QWidget& window);

// Waits until the window manager has framed the shown window.
bool WaitUntilFramed(const QWidget& window);
