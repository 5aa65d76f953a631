#pragma once

#include <QPushButton>
#include <QRect>
#include <QWidget>

#include "controls/FailureBoundary.h"
#include "controls/QtText.h"
#include "platform/MessageText.h"

// A push button of the tool windows: its caption (UTF-8 source text, shown from its CP932
// form) at `geometry`, its clicks running `handler` within the failure boundary.
template <typename Handler>
QPushButton* MakeGuardedButton(QWidget* parent, const char* caption, QRect geometry,
                               Handler handler) {
  auto* button = new QPushButton(ToQt(Cp932(caption)), parent);
  button->setGeometry(geometry);
  QObject::connect(button, &QPushButton::clicked, parent,
                   [handler] { failure_boundary::Guarded(handler); });
  return button;
}
