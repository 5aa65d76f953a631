/*
 * Paints a panel filled with one colour, with a raised bevel bevelWidth lines deep and an optional
 * CP932 caption centred in it.
 */
#include "controls/Panel.h"

#include <QPainter>

#include "controls/QtText.h"
#include "controls/SystemColors.h"

Panel::Panel(QWidget* parent, const QColor& face, int bevelWidth)
    : QWidget(parent), face_(face), bevelWidth_(bevelWidth) {}

void Panel::SetCaption(std::string_view cp932) {
  // The caption is kept as CP932 bytes and converted at each paint; update asks for the repaint.
  caption_ = std::string(cp932);
  update();
}

void Panel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), face_);
  // Each pass draws one ring a pixel further in, light on the top and left and shadow on the
  // bottom and right, so a width of 2 draws two nested rings.
  for (int i = 0; i < bevelWidth_; ++i) {
    const QRect edge = rect().adjusted(i, i, -i, -i);
    painter.setPen(system_colors::Highlight());
    painter.drawLine(edge.topLeft(), edge.topRight());
    painter.drawLine(edge.topLeft(), edge.bottomLeft());
    painter.setPen(system_colors::Shadow());
    painter.drawLine(edge.bottomLeft(), edge.bottomRight());
    painter.drawLine(edge.topRight(), edge.bottomRight());
  }
  if (!caption_.empty()) {
    painter.setPen(system_colors::WindowText());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, ToQt(caption_));
  }
}
