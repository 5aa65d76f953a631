#include "app/FailureReport.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QWidget>

#include <algorithm>

#include "app/ApplicationTitle.h"
#include "app/ModalBox.h"
#include "controls/QtText.h"
#include "platform/CodePage.h"

namespace {

// Room in a title bar besides its caption: the window's icon and its buttons.
constexpr int kTitleBarButtonsWidth = 120;

// The platform's message box, centred on the screen by our own rule rather than by the
// placement Qt or the window manager would choose; it takes its final size only when it is
// shown, so it is centred there.
class FailureBox : public QMessageBox {
 public:
  explicit FailureBox(const QString& text) {
    setWindowTitle(ToQt(ApplicationTitle()));
    setIcon(QMessageBox::Critical);
    setTextFormat(Qt::PlainText);
    setText(text);
    QPushButton* ok = addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    setDefaultButton(ok);
    setEscapeButton(ok);
    setWindowModality(Qt::ApplicationModal);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    KeepCaptionReadable();
    WrapLikeTheMessageDialog();
    QMessageBox::showEvent(event);
    CentreOnScreen(*this);
  }

 private:
  // However short the text (even empty), the box stays wide enough for its title bar to
  // show the caption.
  void KeepCaptionReadable() {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (grid == nullptr) return;
    QFont titleFont = font();
    titleFont.setBold(true);
    const int width =
        QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + kTitleBarButtonsWidth;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }

  // Qt would wrap a long text at its own narrower width, breaking a Japanese sentence just
  // before its end: the text keeps the width it takes when wrapped within half the screen
  // width, as in the shell's own message dialog.
  void WrapLikeTheMessageDialog() {
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label == nullptr) return;
    const int limit = QGuiApplication::primaryScreen()->geometry().width() / 2;
    const int textWidth =
        label->fontMetrics()
            .boundingRect(QRect(0, 0, limit, 0),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs,
                          label->text())
            .width();
    const QMargins margins = label->contentsMargins();
    label->setMinimumWidth(textWidth + margins.left() + margins.right() +
                           std::max(label->indent(), 0));
  }
};

}  // namespace

std::string FailureBoxText(const std::string& message) {
  if (message.empty()) return message;
  std::size_t last = 0;
  for (std::size_t pos = 0; pos < message.size(); pos += cp932::CharLength(message, pos)) {
    last = pos;
  }
  const bool doubleByte = cp932::CharLength(message, last) == 2;
  const bool aboveDot = static_cast<unsigned char>(message[last]) > '.';
  return doubleByte || aboveDot ? message + "." : message;
}

void ReportFailure(const Failure& failure) {
  // A drag or click in progress would keep the mouse from the box.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  if (dynamic_cast<const AbortFailure*>(&failure) != nullptr) return;
  const ActivationKeeper keeper;
  FailureBox box(BoxText(FailureBoxText(failure.Message())));
  box.exec();
}
