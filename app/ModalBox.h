#pragma once

#include <QString>
#include <QWidget>

#include <string_view>

#include "controls/TransientBox.h"  // ActivationKeeper

// What the shell's modal boxes share: their text, their place and the window they give the
// activation back to (ActivationKeeper).

// The CP932 text as a box shows it: every CR LF starts a new line.
QString BoxText(std::string_view cp932);

// Keeps the box's frame, title bar included, in the middle of the primary screen's work
// area: now, and again when the window manager frames it or its size changes before the user
// moves it.
void CentreOnScreen(QWidget& box);
