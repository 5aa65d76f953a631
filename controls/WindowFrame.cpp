/*
 * Places a top-level window so that its outer frame, title bar included, lands where a rule says.
 * A hidden child object of the window watches its events and places it again when the frame
 * margins, or the size if asked, differ from those it last placed with. Until the window manager
 * reports the window's own frame, the frame of another visible window is assumed.
 */
#include "controls/WindowFrame.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

namespace {

// Empty margins while the widget has no native window or no frame has been reported.
QMargins FrameMargins(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  return handle != nullptr ? handle->frameMargins() : QMargins();
}

class FramePlacement : public QObject {
 public:
  static constexpr char kName[] = "FramePlacement";

  FramePlacement(QWidget& window, FrameRule rule, PlaceAgain again, FrameFit fit)
      : QObject(&window),
        window_(window),
        rule_(std::move(rule)),
        again_(again),
        fit_(std::move(fit)) {
    setObjectName(QLatin1String(kName));
    window.installEventFilter(this);
    Place();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // A maximized or full-screen window is left where the window manager put it.
    if (window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return false;
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Paint:
      case QEvent::WindowActivate:
        // This compares with the frame used last time, not with empty margins, so a borrowed frame
        // that turns out right moves nothing.
        if (ExpectedFrame(window_) != frame_ ||
            (again_ == PlaceAgain::OnFrameOrSize && window_.size() != size_)) {
          Place();
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // The fit may resize, so the size is read after it. For example, a size of 400×300 and a frame
  // of (4,30,4,4) give an outer size of 408×334; if the rule returns (100,50), the client area
  // goes to (104,80).
  void Place() {
    frame_ = ExpectedFrame(window_);
    if (fit_) fit_(frame_);
    size_ = window_.size();
    const QPoint frameTopLeft = rule_(QRect(QPoint(), size_).marginsAdded(frame_).size());
    // The client area's place: it is the same whether or not the window manager has framed
    // the window yet.
    window_.setGeometry(QRect(frameTopLeft + QPoint(frame_.left(), frame_.top()), window_.size()));
  }

  QWidget& window_;
  FrameRule rule_;
  PlaceAgain again_;
  FrameFit fit_;
  QMargins frame_;
  QSize size_;
};

}  // namespace

QMargins ExpectedFrame(const QWidget& window) {
  // A null QMargins counts as "not known yet", so the search falls through to the next window.
  if (const QMargins own = FrameMargins(window); !own.isNull()) return own;
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other == &window || !other->isVisible()) continue;
    if (const QMargins theirs = FrameMargins(*other); !theirs.isNull()) return theirs;
  }
  return QMargins();
}

void KeepFramePlaced(QWidget& window, FrameRule rule, PlaceAgain again, FrameFit fit) {
  // A second call finds the existing placement child and does nothing.
  if (window.findChild<QObject*>(QLatin1String(FramePlacement::kName),
                                 Qt::FindDirectChildrenOnly) != nullptr) {
    return;
  }
  new FramePlacement(window, std::move(rule), again, std::move(fit));  // owned by the window
}
