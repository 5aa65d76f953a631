#pragma once

// Asks the desktop's input method to convert the focused input's keys to full-width
// hiragana, as far as the framework Qt talks to lets a program ask. Nothing happens when
// there is no such framework; the request never waits for an answer.
void RequestHiraganaConversion();
