#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// What the X server and the window manager hold for a top-level widget's window.
struct XWindowFacts {
  QPoint frameTopLeft;                  // of the window manager's frame, on the screen
  QSize frameSize;                      // of the frame, title bar included
  QPoint clientTopLeft;                 // of the window itself, on the screen
  std::vector<long> frameExtents;       // _NET_FRAME_EXTENTS: left, right, top, bottom
  std::vector<std::string> netWmState;  // _NET_WM_STATE atom names
  std::vector<std::string> windowType;  // _NET_WM_WINDOW_TYPE atom names
  unsigned long transientFor = 0;       // the window WM_TRANSIENT_FOR names, or 0
  std::vector<QSize> iconSizes;         // of the images _NET_WM_ICON holds
  std::string iconName;                 // _NET_WM_ICON_NAME (UTF-8)
  std::string instanceName;             // WM_CLASS: the instance, then the class
  std::string className;

  // Whether _NET_WM_STATE holds the state of this atom name.
  bool InState(std::string_view state) const {
    return std::find(netWmState.begin(), netWmState.end(), state) != netWmState.end();
  }
};

XWindowFacts FactsOf(const QWidget& window);

// The X window of a top-level widget.
unsigned long XWindowOf(const QWidget& window);

// Waits until the window manager has framed the shown window.
bool WaitUntilFramed(const QWidget& window);
