#pragma once

class QMenuBar;

// Lets the keyboard reach a window's menu bar: F10, or Alt pressed and released on its own,
// highlights the first menu (and, pressed again, leaves the bar); Left and Right move along
// the bar, Down or Enter opens the highlighted menu, Escape leaves it for the control that had
// the focus. The highlighted title shows at once. In an open menu the highlight also rests on
// greyed items, which Enter does not run. No letters are underlined and no accelerator keys
// are added.
void EnableMenuBarKeyboard(QMenuBar& bar);
