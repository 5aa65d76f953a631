#include "controls/MenuBarKeyboard.h"

#include <QActionEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyleOptionMenuItem>

namespace {

// The application's style, with the menu bar's own keyboard handling of a lone Alt turned on,
// the menu title the keyboard rests on drawn highlighted, and greyed items that the keyboard
// highlight can rest on without running them.
class KeyboardMenuBarStyle : public QProxyStyle {
 public:
  KeyboardMenuBarStyle() : QProxyStyle(QApplication::style()->name()) {}

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    switch (hint) {
      case SH_MenuBar_AltKeyNavigation:
      case SH_Menu_AllowActiveAndDisabled:
        return 1;
      case SH_UnderlineShortcut:
        return 0;
      default:
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    // The style draws a title highlighted only while its menu is open; with the keyboard in
    // the bar the title it rests on must show before any menu opens.
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuBarItem && item != nullptr && (item->state & State_Selected) &&
        widget != nullptr && widget->hasFocus()) {
      QStyleOptionMenuItem shown(*item);
      shown.state |= State_Sunken;
      QProxyStyle::drawControl(element, &shown, painter, widget);
      return;
    }
    // The style draws no highlight on a greyed item; the keyboard's highlight resting on one
    // must show, its text still greyed.
    if (element == CE_MenuItem && item != nullptr && (item->state & State_Selected) &&
        !(item->state & State_Enabled)) {
      const QColor bar = item->palette.color(QPalette::Active, QPalette::Highlight);
      const QColor text = item->palette.color(QPalette::Active, QPalette::HighlightedText);
      const QColor greyed((bar.red() + text.red()) / 2, (bar.green() + text.green()) / 2,
                          (bar.blue() + text.blue()) / 2);
      QStyleOptionMenuItem shown(*item);
      for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        shown.palette.setColor(QPalette::Disabled, role, greyed);
      painter->fillRect(item->rect, bar);
      QProxyStyle::drawControl(element, &shown, painter, widget);
      return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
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

// Gives every menu of the bar, those added later included, the bar's style: a widget's style
// does not pass to its children.
class MenusTakeTheBarsStyle : public QObject {
 public:
  MenusTakeTheBarsStyle(QMenuBar& bar, QStyle& style) : QObject(&bar), style_(style) {
    for (QAction* action : bar.actions())
      Apply(action);
    bar.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ActionAdded) Apply(static_cast<QActionEvent*>(event)->action());
    return false;
  }

 private:
  void Apply(QAction* action) {
    if (QMenu* menu = action->menu()) menu->setStyle(&style_);
  }

  QStyle& style_;
};

}  // namespace

void EnableMenuBarKeyboard(QMenuBar& bar) {
  auto* style = new KeyboardMenuBarStyle;
  style->setParent(&bar);
  bar.setStyle(style);
  new MenusTakeTheBarsStyle(bar, *style);
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), &bar);
  f10->setContext(Qt::WindowShortcut);
  QObject::connect(f10, &QShortcut::activated, &bar, [&bar] { ToggleKeyboardMode(bar); });
}
