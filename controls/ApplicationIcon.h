#pragma once

#include <QIcon>

// The application's icon, in every size it is drawn in; the same picture as the desktop
// entry's. Each window carries it, so that its title bar, the task bar and the window
// switcher show it. The sizes are read from the program's resources when first drawn.
QIcon ApplicationIcon();
