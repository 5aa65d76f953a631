#include "controls/ToolWindowRules.h"

#include <QKeySequence>
#include <QPointer>
#include <QScreen>
#include <QShortcut>

#include <algorithm>

#include "controls/TaskBarEntry.h"
#include "controls/TransientBox.h"
#include "controls/WindowFrame.h"

namespace {

QRect WorkArea(const QWidget& owner) {
  const QScreen* screen = owner.screen();
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

// The top-left corner that keeps a frame of size `outer` inside `area` as far as it fits.
QPoint InsideArea(QPoint topLeft, const QSize& outer, const QRect& area) {
  return {
      std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
      std::clamp(topLeft.y(), area.top(),
                 std::max(area.top(), area.bottom() + 1 - outer.height()))};
}

// Beside the owner's frame (right, below, left, above) where the whole frame fits in the work
// area; otherwise over the owner, one title bar down and to the right of its corner.
QPoint NearOwner(const QWidget& owner, const QSize& outer) {
  const QRect area = WorkArea(owner);
  const QRect frame = owner.frameGeometry();
  const QPoint candidates[] = {
      {frame.right() + 1, frame.top()},
      {frame.left(), frame.bottom() + 1},
      {frame.left() - outer.width(), frame.top()},
      {frame.left(), frame.top() - outer.height()},
  };
  for (const QPoint& candidate : candidates) {
    const QPoint inside = InsideArea(candidate, outer, area);
    const QRect placed(inside, outer);
    if (area.contains(placed) && !placed.intersects(frame)) return inside;
  }
  const int step = std::max(owner.geometry().top() - frame.top(), 24);
  return InsideArea(frame.topLeft() + QPoint(step, step), outer, area);
}

// A resizable window larger than the work area, its frame of these margins included, is made
// to fit it.
void FitIntoWorkArea(QWidget& window, const QWidget& owner, const QMargins& frame) {
  const QRect area = WorkArea(owner);
  if (area.isEmpty() || window.minimumSize() == window.maximumSize()) return;
  const QSize room(area.width() - frame.left() - frame.right(),
                   area.height() - frame.top() - frame.bottom());
  window.resize(window.size().boundedTo(room).expandedTo(window.minimumSize()));
}

}  // namespace

void ApplyToolWindowRules(QWidget& window, QWidget& owner) {
  // A dialog to the window manager: a window switcher lists a dialog kept off the task bar,
  // and passes over a normal window kept off it.
  window.setWindowFlags((window.windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
  KeepTransientFor(window, owner);
  KeepOffTheTaskBar(window);

  // A window shortcut gives way to a control that takes Escape first (a list dropped down, a
  // calendar, an edit that undoes with it).
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
  escape->setContext(Qt::WindowShortcut);
  QObject::connect(escape, &QShortcut::activated, &window, &QWidget::close);

  // Fitted again with the frame the window manager gives: a resizable window's may have a
  // handle that the owner's has not.
  const QPointer<QWidget> owned(&owner);
  KeepFramePlaced(
      window, [owned](const QSize& outer) { return owned ? NearOwner(*owned, outer) : QPoint(); },
      PlaceAgain::OnFrame,
      [&window, owned](const QMargins& frame) {
        if (owned) FitIntoWorkArea(window, *owned, frame);
      });
}
