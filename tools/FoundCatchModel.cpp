/*
 * Presents the store rows a find returned as a four-column table, reading each cell's text from
 * the store only when the view asks for it. SetRows replaces the row list and looks up the store
 * field for each column under a model reset. data then maps a result row to its store row and a
 * column to its field.
 */
#include "tools/FoundCatchModel.h"

#include <array>

#include "controls/QtText.h"
#include "platform/MessageText.h"
#include "storage/CatchFinder.h"
#include "storage/RecordStore.h"

namespace {

struct Column {
  const char* field;
  const char* title;
};
constexpr std::array<Column, 4> kColumns = {{
    {"Date", "日付"},
    {"Name", "名称"},
    {"Size", "サイズ"},
    {"Place", "場所"},
}};

}  // namespace

FoundCatchModel::FoundCatchModel(const RecordStore& store) : store_(store) {}

void FoundCatchModel::SetRows(std::vector<int> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  fields_.clear();
  for (const Column& column : kColumns)
    fields_.push_back(FieldIndex(store_, column.field));
  endResetModel();
}

int FoundCatchModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FoundCatchModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(kColumns.size());
}

QVariant FoundCatchModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const int row = StoreRow(index.row());
  const auto& field = fields_[static_cast<std::size_t>(index.column())];
  // A store row beyond the store's current entry count also gives an empty cell rather than a
  // read.
  if (!field || row >= store_.EntryCount()) return {};
  const auto text = store_.RowFieldText(row, *field);
  return text ? ToQt(*text) : QString();
}

QVariant FoundCatchModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return ToQt(Cp932(kColumns[static_cast<std::size_t>(section)].title));
}
