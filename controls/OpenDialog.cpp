#include "controls/OpenDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QListView>
#include <QLocale>
#include <QScreen>
#include <QSettings>
#include <QTreeView>

#include "controls/QtText.h"
#include "controls/TransientBox.h"
#include "controls/WindowFrame.h"
#include "platform/FileSystem.h"

namespace {

// The columns of the dialog's file model.
enum FileColumn { kNameColumn, kSizeColumn, kTypeColumn, kDateColumn };

// Qt's file model writes sizes and dates in the locale of the environment; the program runs
// under its own Japanese locale whatever the environment says, so they are written in that.
class JapaneseFileColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr) return QIdentityProxyModel::data(index, role);
    const QModelIndex file = mapToSource(index);
    switch (index.column()) {
      case kSizeColumn:
        if (files->isDir(file)) return QString();
        return QLocale().formattedDataSize(files->size(file), 1,
                                           QLocale::DataSizeTraditionalFormat);
      case kDateColumn:
        return QLocale().toString(files->lastModified(file), QLocale::ShortFormat);
      default:
        return QIdentityProxyModel::data(index, role);
    }
  }
};

// The detail view's size, type and date columns as wide as what they show, never cut, and
// the name column taking the rest of the view's width, so that all four stay in sight.
void FitColumnsToContents(QFileDialog& dialog) {
  auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (details == nullptr) return;
  details->header()->setStretchLastSection(false);
  details->header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
  for (const int column : {kSizeColumn, kTypeColumn, kDateColumn}) {
    details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
}

// The places list on the left at least as wide as its widest entry, so that no name in it
// is cut.
void FitPlacesToContents(QFileDialog& dialog) {
  auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
  if (places == nullptr) return;
  places->setMinimumWidth(places->sizeHintForColumn(0) + 2 * places->frameWidth());
}

// Qt's file dialog reads its history, last folder and column widths from a settings file of
// Qt's own and writes the file back, flushed to disk, each time a dialog goes: tens of
// milliseconds on a busy disk between the user's choice and the opened catch log. The
// application keeps no settings, so Qt's are neither read nor written: they are looked for
// below /dev/null, where no file can be.
void KeepNoQtSettings() {
  static const bool kept = [] {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
    return true;
  }();
  (void)kept;
}

}  // namespace

OpenDialog::OpenDialog(std::string filter, std::string initialFolder)
    : filter_(std::move(filter)), initialFolder_(std::move(initialFolder)) {}

std::optional<std::string> OpenDialog::Execute(QWidget* parent) const {
  KeepNoQtSettings();
  // The window that opened the dialog has the keyboard again when it goes, made before the
  // dialog so that it acts after the dialog has gone.
  const ActivationKeeper keeper;
  QFileDialog dialog(parent);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);  // a name that does not exist is taken as typed
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setSizeGripEnabled(true);
  // Qt reads the patterns in ASCII parentheses: the description shows, the pattern filters.
  const auto bar = filter_.find('|');
  const std::string description = filter_.substr(0, bar);
  const std::string pattern = bar == std::string::npos ? std::string() : filter_.substr(bar + 1);
  dialog.setNameFilter(ToQt(description) + QStringLiteral(" (") + ToQt(pattern) +
                       QStringLiteral(")"));
  // The folder is read as the dialog opens it; a watcher for later changes would cost its
  // end as much again when the dialog goes.
  if (auto* files = dialog.findChild<QFileSystemModel*>()) {
    files->setOption(QFileSystemModel::DontWatchForChanges);
  }
  dialog.setProxyModel(new JapaneseFileColumns(&dialog));
  FitColumnsToContents(dialog);
  FitPlacesToContents(dialog);
  dialog.setDirectory(ToQt(initialFolder_));

  const QWidget* active = QApplication::activeWindow();
  const QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
  BelongToOpener(dialog);
  const QRect free = screen->availableGeometry();
  dialog.resize(dialog.sizeHint().expandedTo(QSize(560, 380)));
  KeepFramePlaced(
      dialog,
      [free](const QSize& outer) {
        return QPoint(free.x() + (free.width() - outer.width()) / 2,
                      free.y() + (free.height() - outer.height()) / 3);
      },
      PlaceAgain::OnFrame);

  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().first();
  std::string path = PathFromQt(chosen);
  files::SetCurrentDirectory(path.substr(0, path.rfind('/') + 1));
  return path;
}
