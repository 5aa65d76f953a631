#include "controls/TransientBox.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include "controls/ApplicationIcon.h"
#include "controls/TaskBarEntry.h"

namespace {

// Names the opener as the box's transient parent each time the box is shown: Qt sends the
// show event before it maps the window, which is when the window manager reads it.
class TransientForOpener : public QObject {
 public:
  TransientForOpener(QWidget& box, QWidget* opener) : QObject(&box), opener_(opener) {
    box.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    QWindow* box = static_cast<QWidget*>(watched)->windowHandle();
    if (box != nullptr && opener_ && opener_->windowHandle() != nullptr) {
      box->setTransientParent(opener_->windowHandle());
    }
    return false;
  }

 private:
  QPointer<QWidget> opener_;
};

}  // namespace

void BelongToOpener(QWidget& box) {
  box.setWindowIcon(ApplicationIcon());
  QWidget* opener = QApplication::activeWindow();
  if (opener == &box) opener = nullptr;
  new TransientForOpener(box, opener);  // owned by the box
  KeepOffTheTaskBar(box);
}

void KeepTransientFor(QWidget& window, QWidget& owner) {
  new TransientForOpener(window, &owner);  // owned by the window
}

namespace {

// Qt's widgets leave aside a window system's activation that comes while a pop-up is open (the
// open dialog's list of completions, say) and do not take it up when the pop-up closes: the
// window then holds the keyboard while no widget is active, and every key is lost. When a
// pop-up has closed or the window with the keyboard has changed, the widget window that holds
// it is made the active one.
void TakeUpActivation() {
  if (QApplication::activePopupWidget() != nullptr) return;
  QWindow* focus = QGuiApplication::focusWindow();
  if (focus == nullptr) return;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->windowHandle() == focus && QApplication::activeWindow() != window) {
      QApplication::setActiveWindow(window);
      return;
    }
  }
}

class ActivationAfterPopups : public QObject {
 public:
  ActivationAfterPopups() : QObject(QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &TakeUpActivation,
            Qt::QueuedConnection);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->windowType() == Qt::Popup) {
      QTimer::singleShot(0, this, &TakeUpActivation);
    }
    return false;
  }
};

}  // namespace

ActivationKeeper::ActivationKeeper() : window_(QApplication::activeWindow()) {
  static const auto* const watcher = new ActivationAfterPopups;  // owned by the application
  static_cast<void>(watcher);
}

ActivationKeeper::~ActivationKeeper() {
  if (window_ && window_->isVisible()) window_->activateWindow();
}
