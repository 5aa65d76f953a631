#pragma once

#include <QAbstractTableModel>

#include <cstddef>
#include <optional>
#include <vector>

class RecordStore;

// The catches a find turned up, as rows of date, name, size and place. Only the row numbers
// are held; the texts are read from the store as the view shows them, so that a million
// results cost no more to show than ten.
class FoundCatchModel : public QAbstractTableModel {
 public:
  explicit FoundCatchModel(const RecordStore& store);

  void SetRows(std::vector<int> rows);
  // The store row shown at result `result`.
  int StoreRow(int result) const { return rows_[static_cast<std::size_t>(result)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const RecordStore& store_;
  std::vector<int> rows_;
  std::vector<std::optional<std::size_t>> fields_;  // the store's fields of the four columns
};
