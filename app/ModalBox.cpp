/*
 * Shared by the modal boxes: BoxText turns CP932 text into Qt text with LF line ends, and
 * CentreOnScreen works out the frame's top-left whenever KeepFramePlaced asks.
 */
#include "app/ModalBox.h"

#include <QApplication>
#include <QScreen>

#include "controls/QtText.h"
#include "controls/WindowFrame.h"

QString BoxText(std::string_view cp932) {
  return ToQt(cp932).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void CentreOnScreen(QWidget& box) {
  KeepFramePlaced(
      box,
      [](const QSize& outer) {
        QRect frame(QPoint(), outer);
        frame.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
        return frame.topLeft();
      },
      PlaceAgain::OnFrameOrSize);
}
