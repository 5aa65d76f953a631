/*
 * Registers a Qt accessibility factory that presents each PictureControl as a graphic. Its name is
 * the control's own accessible name if set, else the last path part of the picture's file, else
 * the caption of a Panel parent.
 */
#include "pictures/PictureAccessible.h"

#include <QAccessibleWidget>

#include "controls/Panel.h"
#include "controls/QtText.h"
#include "pictures/PictureControl.h"

namespace {

class PictureAccessible : public QAccessibleWidget {
 public:
  explicit PictureAccessible(PictureControl* control)
      : QAccessibleWidget(control, QAccessible::Graphic) {}

  QString text(QAccessible::Text kind) const override {
    if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
    if (const QString own = widget()->accessibleName(); !own.isEmpty()) return own;
    const std::string& path = static_cast<const PictureControl*>(widget())->Picture().FilePath();
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is used.
    if (!path.empty()) return ToQt(std::string_view(path).substr(path.rfind('/') + 1));
    if (const auto* panel = dynamic_cast<const Panel*>(widget()->parentWidget()))
      return ToQt(panel->Caption());
    return {};
  }
};

QAccessibleInterface* PictureInterface(const QString& className, QObject* object) {
  auto* control = qobject_cast<PictureControl*>(object);
  // Any other object gets nullptr, leaving it to the other factories and Qt's defaults.
  if (className != QLatin1String("PictureControl") || control == nullptr) return nullptr;
  return new PictureAccessible(control);
}

}  // namespace

void PresentPictureControlsAsImages() {
  // A function-local static runs its initializer once, so only the first call installs the
  // factory.
  static const bool installed = [] {
    QAccessible::installFactory(PictureInterface);
    return true;
  }();
  (void)installed;
}
