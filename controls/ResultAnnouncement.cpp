/*
 * Shows a result in a label and has assistive technology announce it. A zero-sized child widget of
 * the label, reported to Qt's accessibility through an installed factory as a notification, is
 * hidden, relabelled and shown again for each non-empty result. The factory is installed on the
 * first call, and the label's notice is found by object name and made only when it is first
 * needed.
 */
#include "controls/ResultAnnouncement.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "controls/QtText.h"

namespace {

// Drawn nowhere (no size), but showing to assistive technology: a notification whose label
// child holds the result, which screen readers speak when the notification appears.
class ResultNotice : public QWidget {
 public:
  explicit ResultNotice(QLabel& label) : QWidget(&label), text_(new QLabel(this)) {
    setObjectName(QLatin1String(kName));
    resize(0, 0);
    text_->resize(0, 0);
    text_->setTextFormat(Qt::PlainText);
  }

  // Hiding before the text changes and showing after makes the notification appear afresh each
  // time, even when the text is unchanged.
  void Tell(const QString& text) {
    hide();
    setAccessibleName(text);
    text_->setText(text);
    show();
  }

  // The object name by which FoundNotice finds a label's notice, so that a label gets at most one.
  static constexpr char kName[] = "ResultNotice";

 private:
  QLabel* text_;
};

QAccessibleInterface* NoticeInterface(const QString& className, QObject* object) {
  // ResultNotice has no Q_OBJECT, so Qt asks the factory with the class name "QWidget". Returning
  // null for any other object leaves it its usual interface.
  if (className != QLatin1String("QWidget")) return nullptr;
  auto* notice = dynamic_cast<ResultNotice*>(object);
  return notice != nullptr ? new QAccessibleWidget(notice, QAccessible::Notification) : nullptr;
}

ResultNotice* FoundNotice(QLabel& label) {
  return label.findChild<ResultNotice*>(QLatin1String(ResultNotice::kName),
                                        Qt::FindDirectChildrenOnly);
}

}  // namespace

void AnnounceResult(QLabel& label, std::string_view cp932) {
  static const bool installed = [] {
    QAccessible::installFactory(NoticeInterface);
    return true;
  }();
  static_cast<void>(installed);
  const QString text = ToQt(cp932);
  label.setText(text);
  ResultNotice* notice = FoundNotice(label);
  // An empty result hides an existing notice but keeps it for the next result.
  if (text.isEmpty()) {
    if (notice != nullptr) notice->hide();
    return;
  }
  if (notice == nullptr) notice = new ResultNotice(label);  // owned by the label
  notice->Tell(text);
}
