/*
 * Serves a flat, read-only table to Qt views with fixed column titles, asking a stored function
 * for each cell's text only when a view asks for it.
 */
#include "tools/TextTableModel.h"

#include "controls/QtText.h"

TextTableModel::TextTableModel(std::vector<std::string> titles) : titles_(std::move(titles)) {}

void TextTableModel::SetRows(int rows, CellText cellText) {
  // Swapping the row count and cell function inside a model reset makes attached views drop their
  // cached indexes and read everything again.
  beginResetModel();
  rows_ = rows;
  cellText_ = std::move(cellText);
  endResetModel();
}

int TextTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int TextTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const {
  // Before the first SetRows the function is empty, so data returns an empty value instead of
  // calling it.
  if (role != Qt::DisplayRole || !index.isValid() || !cellText_) return {};
  return ToQt(cellText_(index.row(), index.column()));
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return ToQt(titles_[static_cast<std::size_t>(section)]);
}
