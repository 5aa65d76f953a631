/*
 * Builds one icon from five resource pictures, one per listed size.
 */
#include "controls/ApplicationIcon.h"

QIcon ApplicationIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64}) {
    icon.addFile(QStringLiteral(":/icon/tarnwick-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}
