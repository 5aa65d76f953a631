#pragma once

#include <QWidget>

// Keeps a top-level window out of the task bar, so that the application shows one entry
// (its main window's) however many of its windows are open. Each showing asks again, since
// the window manager forgets the request when the window is hidden. Only X11 window
// managers are asked; elsewhere the window keeps its entry.
void KeepOffTheTaskBar(QWidget& window);
