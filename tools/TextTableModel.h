#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <string>
#include <vector>

// A read-only table whose cells are read when shown: a row count, column titles and a function
// that gives the CP932 text of a cell. Lists as long as the catch log cost nothing until seen.
class TextTableModel : public QAbstractTableModel {
 public:
  using CellText = std::function<std::string(int row, int column)>;

  explicit TextTableModel(std::vector<std::string> titles);

  void SetRows(int rows, CellText cellText);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<std::string> titles_;
  int rows_ = 0;
  CellText cellText_;
};
