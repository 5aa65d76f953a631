#pragma once

#include <QString>

// The platform's standard message box with the stop icon, the caption, the text and one
// button "OK" (Enter, Escape and its close button all just close it), modal for the whole
// application and centred on the screen. The text keeps the width it takes when wrapped
// within half the screen width, as in the shell's own message dialog. Returns once it is
// closed.
void ShowStopBox(const QString& caption, const QString& text);
