/*
 * Opens Qt's own file dialog, set up in one shared helper. It picks either several existing photo
 * files or one folder. The choice comes back as program paths converted by PathFromQt.
 */
#include "tools/PhotoFileDialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QSettings>
#include <QStandardPaths>

#include "controls/QtText.h"
#include "platform/MessageText.h"

namespace {

// Set up as the other dialogs of the program are: Qt's settings for its dialogs looked for
// below /dev/null, never read or written; the folder's changes not watched.
void SetUp(QFileDialog& dialog) {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
  dialog.setOptions(QFileDialog::DontUseNativeDialog);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setSizeGripEnabled(true);
  // The file system model is found as a child of the non-native dialog; if none is found, watching
  // is left as it is.
  if (auto* files = dialog.findChild<QFileSystemModel*>()) {
    files->setOption(QFileSystemModel::DontWatchForChanges);
  }
  dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

}  // namespace

std::vector<std::string> ChoosePhotoFiles(QWidget* parent) {
  QFileDialog dialog(parent, ToQt(Cp932("写真を選ぶ")));
  SetUp(dialog);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Each extension is listed in both lower and upper case; the second filter shows every file.
  dialog.setNameFilters(
      {ToQt(Cp932("写真")) +
           QStringLiteral(" (*.jpg *.jpeg *.heic *.heif *.png *.webp *.JPG *.JPEG *.HEIC *.HEIF "
                          "*.PNG *.WEBP)"),
       ToQt(Cp932("すべてのファイル")) + QStringLiteral(" (*)")});
  std::vector<std::string> paths;
  // Cancelling returns the empty list.
  if (dialog.exec() != QDialog::Accepted) return paths;
  for (const QString& file : dialog.selectedFiles())
    paths.push_back(PathFromQt(file));
  return paths;
}

std::optional<std::string> ChoosePhotoFolder(QWidget* parent) {
  QFileDialog dialog(parent, ToQt(Cp932("写真のフォルダを選ぶ")));
  SetUp(dialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // Cancelled, or accepted with nothing selected, gives nullopt; otherwise the first selected path
  // is taken as the folder.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return PathFromQt(dialog.selectedFiles().front());
}
