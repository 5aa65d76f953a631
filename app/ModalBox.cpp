#include "app/ModalBox.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWindow>

#include "controls/QtText.h"

namespace {

QMargins FrameMargins(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  return handle != nullptr ? handle->frameMargins() : QMargins();
}

// The frame a box will get: its own once the window manager has told it, before that the
// frame of another window of the application, which carries the same title bar.
QMargins ExpectedFrame(const QWidget& box) {
  if (const QMargins own = FrameMargins(box); !own.isNull()) return own;
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other == &box || !other->isVisible()) continue;
    if (const QMargins theirs = FrameMargins(*other); !theirs.isNull()) return theirs;
  }
  return QMargins();
}

// Places the box so that its frame, title bar included, stands in the middle of the primary
// screen's work area. Once the box is shown, it is placed again whenever its frame or size
// turns out other than it was placed with; a box the user has moved stays where it was put.
class FrameCentring : public QObject {
 public:
  static constexpr char kName[] = "FrameCentring";

  explicit FrameCentring(QWidget& box) : QObject(&box), box_(box) {
    setObjectName(QLatin1String(kName));
    box.installEventFilter(this);
    Place();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Paint:
      case QEvent::WindowActivate:
        if (ExpectedFrame(box_) != frame_ || box_.size() != size_) Place();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void Place() {
    frame_ = ExpectedFrame(box_);
    size_ = box_.size();
    QRect outer = QRect(QPoint(), size_).marginsAdded(frame_);
    outer.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
    // The client area's place: it is the same whether or not the window manager has framed
    // the box yet.
    box_.setGeometry(QRect(outer.topLeft() + QPoint(frame_.left(), frame_.top()), size_));
  }

  QWidget& box_;
  QMargins frame_;
  QSize size_;
};

}  // namespace

QString BoxText(std::string_view cp932) {
  return ToQt(cp932).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void CentreOnScreen(QWidget& box) {
  if (box.findChild<QObject*>(QLatin1String(FrameCentring::kName), Qt::FindDirectChildrenOnly) ==
      nullptr) {
    new FrameCentring(box);  // owned by the box
  }
}

ActivationKeeper::ActivationKeeper() : window_(QApplication::activeWindow()) {}

ActivationKeeper::~ActivationKeeper() {
  if (window_ && window_->isVisible()) window_->activateWindow();
}
