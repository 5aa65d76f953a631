#include "app/StopBox.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>

#include "app/ModalBox.h"
#include "controls/TransientBox.h"

namespace {

// Room in a title bar besides its caption: the window's icon and its buttons.
constexpr int kTitleBarButtonsWidth = 120;

// Centred on the screen by our own rule rather than by the placement Qt or the window manager
// would choose; it takes its final size only when it is shown, so it is centred there.
class StopBox : public QMessageBox {
 public:
  StopBox(const QString& caption, const QString& text) {
    setWindowTitle(caption);
    setIcon(QMessageBox::Critical);
    setTextFormat(Qt::PlainText);
    setText(text);
    // A button of our own: Qt's standard OK button would carry the desktop's icon, which no
    // other box of the application shows.
    QPushButton* ok = addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    setDefaultButton(ok);
    setEscapeButton(ok);
    setWindowModality(Qt::ApplicationModal);
    BelongToOpener(*this);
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

void ShowStopBox(const QString& caption, const QString& text) {
  StopBox box(caption, text);
  box.exec();
}
