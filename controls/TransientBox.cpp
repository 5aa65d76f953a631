#include "controls/TransientBox.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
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
