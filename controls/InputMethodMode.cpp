#include "controls/InputMethodMode.h"

#include <QEvent>
#include <QInputMethodQueryEvent>
#include <QTimer>

#include "controls/HiraganaRequest.h"

namespace {

// The desktop's input method asks the focused input whether it takes the input method
// (Qt::ImEnabled) before it takes the keys. Qt's line edits answer from their own state,
// whatever WA_InputMethodEnabled says, so a closed input must give the answer itself.
class ClosedInputMethod : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::InputMethodQuery) {
      return false;
    }
    watched->event(event);
    auto* query = static_cast<QInputMethodQueryEvent*>(event);
    if (query->queries() & Qt::ImEnabled) {
      query->setValue(Qt::ImEnabled, false);
    }
    return true;
  }
};

// Asks for hiragana conversion each time the input receives the focus, once the event
// loop is back: by then Qt's input context has told the input method about the new focus.
class HiraganaOnFocus : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      QTimer::singleShot(0, this, [] { RequestHiraganaConversion(); });
    }
    return false;
  }
};

}  // namespace

void ApplyInputMethodMode(QWidget& widget, InputMethodMode mode) {
  const bool open = mode == InputMethodMode::Hiragana;
  widget.setAttribute(Qt::WA_InputMethodEnabled, open);
  if (open) {
    widget.setInputMethodHints(Qt::ImhNone);
    widget.installEventFilter(new HiraganaOnFocus(&widget));
  } else {
    widget.setInputMethodHints(Qt::ImhPreferLatin);
    widget.installEventFilter(new ClosedInputMethod(&widget));
  }
}
