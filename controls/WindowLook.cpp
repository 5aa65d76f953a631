/*
 * Gives a window the program's common look: its CP932 caption converted for Qt, the application
 * icon, a title bar whose buttons depend on the border, the window font, and button-face colours.
 */
#include "controls/WindowLook.h"

#include "controls/ApplicationIcon.h"
#include "controls/JapaneseDesktop.h"
#include "controls/QtText.h"
#include "controls/SystemColors.h"

void ApplyWindowLook(QWidget& window, std::string_view caption, WindowBorder border) {
  window.setWindowTitle(ToQt(caption));
  window.setWindowIcon(ApplicationIcon());
  // CustomizeWindowHint shows only the hints listed, so a fixed window has no maximize button.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint;
  if (border == WindowBorder::Sizeable) flags |= Qt::WindowMaximizeButtonHint;
  // This replaces every flag the window held before.
  window.setWindowFlags(flags);
  window.setFont(WindowsFont(FontFace::ProportionalGothic, 12));
  QPalette colours = window.palette();
  colours.setColor(QPalette::Window, system_colors::ButtonFace());
  colours.setColor(QPalette::WindowText, system_colors::WindowText());
  window.setPalette(colours);
  window.setAutoFillBackground(true);
}
