#pragma once

#include <QPointer>
#include <QWidget>

// Makes a box or dialog belong to the window that opened it, the active window when this is
// called: the window manager keeps the box over that window and the task bar gives it no entry
// of its own. It carries the application's icon. Without an active window the box belongs to
// the application as a whole, still without an entry of its own.
void BelongToOpener(QWidget& box);

// Names `owner` as the window's transient parent each time the window is shown, so that the
// window manager keeps the window with its owner.
void KeepTransientFor(QWidget& window, QWidget& owner);

// Remembers the active window before a box or dialog opens and activates it again when the
// keeper goes, after the box has closed, whichever window the window manager gave the keyboard
// to meanwhile; the window's own focus widget takes the focus again with it.
class ActivationKeeper {
 public:
  ActivationKeeper();
  ActivationKeeper(const ActivationKeeper&) = delete;
  ActivationKeeper& operator=(const ActivationKeeper&) = delete;
  ~ActivationKeeper();

 private:
  QPointer<QWidget> window_;
};
