#include "tools/CsvFileDialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QSettings>

#include "controls/QtText.h"
#include "platform/MessageText.h"

std::optional<std::string> ChooseCsvFile(QWidget* parent, CsvFileUse use,
                                         const std::string& folder) {
  // The program keeps no settings, so Qt's own for its dialogs, which the dialog reads as it is
  // made, are looked for below /dev/null, as the open dialog does, and never read or written.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
  QFileDialog dialog(parent,
                     ToQt(Cp932(use == CsvFileUse::Read ? "CSV 読み込み" : "CSV 書き出し")));
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setSizeGripEnabled(true);
  if (auto* files = dialog.findChild<QFileSystemModel*>()) {
    files->setOption(QFileSystemModel::DontWatchForChanges);
  }
  dialog.setNameFilters({ToQt(Cp932("CSV ファイル（*.csv）")) + QStringLiteral(" (*.csv *.CSV)"),
                         ToQt(Cp932("すべてのファイル")) + QStringLiteral(" (*)")});
  if (!folder.empty()) dialog.setDirectory(ToQt(folder));
  if (use == CsvFileUse::Read) {
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
  } else {
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return PathFromQt(dialog.selectedFiles().front());
}

std::string FolderOfFile(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}
