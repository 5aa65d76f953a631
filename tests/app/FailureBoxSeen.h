#pragma once

#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <utility>

#include "tests/support/ModalAnswer.h"

// What a test saw of a standard failure box.
struct FailureBoxSeen {
  bool isMessageBox = false;
  QString caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
  QStringList buttons;
  Qt::WindowModality modality = Qt::NonModal;
  QPoint offCentre;  // of the box from the middle of the screen's work area
  QFont font;
  QSize size;
  int textRoom = 0;  // the width the text is laid out in
  int textHeight = 0;
};

// Records the box, then answers it with `answer`.
inline ModalAnswer::Action Record(FailureBoxSeen& seen, ModalAnswer::Action answer) {
  return [&seen, answer = std::move(answer)](QWidget& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    seen.isMessageBox = box != nullptr;
    if (box != nullptr) {
      seen.caption = box->windowTitle();
      seen.icon = box->icon();
      seen.text = box->text();
      seen.format = box->textFormat();
      for (QAbstractButton* button : box->buttons()) {
        seen.buttons << button->text();
      }
      seen.modality = box->windowModality();
      seen.offCentre = box->frameGeometry().center() -
                       QGuiApplication::primaryScreen()->availableGeometry().center();
      seen.font = box->font();
      seen.size = box->size();
      if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        seen.textRoom = label->contentsRect().width() - std::max(label->indent(), 0);
        seen.textHeight = label->height();
      }
    }
    answer(dialog);
  };
}
