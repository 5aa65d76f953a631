#pragma once

#include <QAbstractTableModel>

#include "storage/CsvImport.h"
#include "storage/CsvReader.h"

// The rows of a CSV file as the import window previews them: the file's line, what becomes of
// the row (追加, 重複 or 問題), the seven values and the row's explanation. Texts are made only
// for the rows in view, so that a million rows cost nothing to show.
class CsvPreviewModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Shows `table` as `plan` judged it; both are held until the next call.
  void Show(csv::CsvTable table, csv::ImportPlan plan);
  void Clear();
  const csv::CsvTable& Table() const { return table_; }
  const csv::ImportPlan& Plan() const { return plan_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QString CellText(int row, int column) const;

  csv::CsvTable table_;
  csv::ImportPlan plan_;
};
