#include "tools/CsvFileDialog.h"

#include <QFileDialog>

#include "controls/QtText.h"
#include "platform/MessageText.h"

std::optional<std::string> ChooseCsvFile(QWidget* parent, CsvFileUse use) {
  QFileDialog dialog(parent,
                     ToQt(Cp932(use == CsvFileUse::Read ? "CSV 読み込み" : "CSV 書き出し")));
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  dialog.setNameFilters({ToQt(Cp932("CSV ファイル（*.csv）")) + QStringLiteral(" (*.csv *.CSV)"),
                         ToQt(Cp932("すべてのファイル")) + QStringLiteral(" (*)")});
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
