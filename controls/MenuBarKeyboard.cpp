#include "controls/MenuBarKeyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProxyStyle>
#include <QShortcut>

namespace {

// The application's style, with the menu bar's own keyboard handling of a lone Alt turned on.
class KeyboardMenuBarStyle : public QProxyStyle {
 public:
  KeyboardMenuBarStyle() : QProxyStyle(QApplication::style()->name()) {}

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    switch (hint) {
      case SH_MenuBar_AltKeyNavigation:
        return 1;
      case SH_UnderlineShortcut:
        return 0;
      default:
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
  }
};

// F10 does what a lone Alt does: the bar is told of an Alt press and its release, the events
// it watches its window for. A key event of the Alt key reports the modifier state the key
// itself changes: none before the press.
void ToggleKeyboardMode(QMenuBar& bar) {
  QObject& watcher = bar;
  QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
  watcher.eventFilter(bar.window(), &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  watcher.eventFilter(bar.window(), &release);
}

}  // namespace

void EnableMenuBarKeyboard(QMenuBar& bar) {
  auto* style = new KeyboardMenuBarStyle;
  style->setParent(&bar);
  bar.setStyle(style);
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), &bar);
  f10->setContext(Qt::WindowShortcut);
  QObject::connect(f10, &QShortcut::activated, &bar, [&bar] { ToggleKeyboardMode(bar); });
}
