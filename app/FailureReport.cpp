/*
 * Shows a failure to the user: ReportFailure frees any mouse grab, skips an abort, and shows the
 * message, with FailureBoxText's period, in a stop box titled with the application title.
 */
#include "app/FailureReport.h"

#include <QWidget>

#include "app/ApplicationTitle.h"
#include "app/ModalBox.h"
#include "app/StopBox.h"
#include "controls/QtText.h"
#include "platform/CodePage.h"

std::string FailureBoxText(const std::string& message) {
  if (message.empty()) return message;
  std::size_t last = 0;
  for (std::size_t pos = 0; pos < message.size(); pos += cp932::CharLength(message, pos)) {
    last = pos;
  }
  const bool doubleByte = cp932::CharLength(message, last) == 2;
  // A last single byte above '.' gains the period: "full" does, while "done." and "done!" do not.
  const bool aboveDot = static_cast<unsigned char>(message[last]) > '.';
  return doubleByte || aboveDot ? message + "." : message;
}

void ReportFailure(const Failure& failure) {
  // A drag or click in progress would keep the mouse from the box.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  if (dynamic_cast<const AbortFailure*>(&failure) != nullptr) return;
  const ActivationKeeper keeper;
  ShowStopBox(ToQt(ApplicationTitle()), BoxText(FailureBoxText(failure.Message())));
}
