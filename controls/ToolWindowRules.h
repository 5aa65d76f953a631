#pragma once

#include <QWidget>

// What every tool window of the catch log window keeps, applied once after the window is made
// and before it is first shown:
// - it belongs to `owner`: transient for it, so that the window manager stacks it with the
//   owner and its window switcher (Alt+Tab) lists it, yet without a task-bar entry of its own;
// - Escape closes it, unless the focused control takes Escape for itself;
// - it opens beside the owner where there is room, otherwise over it, always within the work
//   area of the owner's screen (clear of panels), a resizable window made smaller to fit.
void ApplyToolWindowRules(QWidget& window, QWidget& owner);
