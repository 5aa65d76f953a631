/*
 * Holds the import preview in three stages that fill one after another. List sets the rows from
 * the photo paths, AddScanned appends scan results in list order, and SetPlan adds one verdict per
 * photo. Index i of each vector belongs to the same photo, so a row shows only the columns its
 * stages so far allow. Each setter signals just the cells it changed.
 */
#include "tools/PhotoPreviewModel.h"

#include <QColor>

#include "controls/QtText.h"
#include "platform/MessageText.h"

namespace {

enum Column { kPhoto, kTaken, kNewName, kVerdict, kColumns };

std::string FileNameOf(const std::string& path) {
  // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is kept; "/a/b.jpg"
  // gives "b.jpg".
  return path.substr(path.rfind('/') + 1);
}

}  // namespace

void PhotoPreviewModel::Clear() {
  beginResetModel();
  paths_.clear();
  scanned_.clear();
  plan_.clear();
  endResetModel();
}

void PhotoPreviewModel::List(const std::vector<std::string>& paths) {
  beginResetModel();
  // New paths drop the earlier scans and plan, because those were matched to the old rows by
  // index.
  paths_ = paths;
  scanned_.clear();
  plan_.clear();
  endResetModel();
}

void PhotoPreviewModel::AddScanned(std::vector<ScannedPhoto> scanned) {
  if (scanned.empty()) return;
  const auto first = static_cast<int>(scanned_.size());
  for (ScannedPhoto& photo : scanned)
    scanned_.push_back(std::move(photo));
  // With 3 rows already scanned and 2 arriving, rows 3 to 4 are repainted across every column.
  emit dataChanged(index(first, 0), index(static_cast<int>(scanned_.size()) - 1, kColumns - 1));
}

void PhotoPreviewModel::SetPlan(std::vector<photo_import::PlannedPhoto> plan) {
  plan_ = std::move(plan);
  // With no rows there is no valid index to name, so nothing is signalled.
  if (!paths_.empty()) {
    emit dataChanged(index(0, 0), index(static_cast<int>(paths_.size()) - 1, kColumns - 1));
  }
}

void PhotoPreviewModel::SetThumbnail(std::size_t row, QImage thumbnail) {
  // A thumbnail for a row not yet scanned is dropped.
  if (row >= scanned_.size()) return;
  scanned_[row].thumbnail = std::move(thumbnail);
  const QModelIndex cell = index(static_cast<int>(row), kPhoto);
  // Only the decoration of the photo cell is signalled as changed.
  emit dataChanged(cell, cell, {Qt::DecorationRole});
}

int PhotoPreviewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(paths_.size());
}

int PhotoPreviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QString PhotoPreviewModel::CellText(std::size_t row, int column) const {
  if (column == kPhoto) return ToQt(FileNameOf(paths_[row]));
  // Before its scan, a row shows its file name, plus the loading text in the time column.
  if (row >= scanned_.size()) return column == kTaken ? ToQt(Cp932("読み込み中")) : QString();
  if (column == kTaken) return ToQt(photo_import::TakenText(scanned_[row].photo));
  // Until the plan arrives, the new name and verdict columns stay empty.
  if (row >= plan_.size()) return {};
  const photo_import::PlannedPhoto& planned = plan_[row];
  if (column == kNewName) return ToQt(planned.newName);
  switch (planned.verdict) {
    case photo_import::Verdict::Add:
      return ToQt(Cp932("追加"));
    case photo_import::Verdict::Duplicate:
      return ToQt(Cp932("重複: ") + planned.reason);
    case photo_import::Verdict::Problem:
      return ToQt(Cp932("問題: ") + planned.reason);
  }
  return {};
}

QVariant PhotoPreviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  switch (role) {
    case Qt::DisplayRole:
    // The tooltip gives the same text as the cell.
    case Qt::ToolTipRole:  // the whole text where the column cuts it
      return CellText(row, index.column());
    case Qt::DecorationRole:
      // Only the photo column carries the thumbnail, and only once a non-null one is held.
      if (index.column() == kPhoto && row < scanned_.size() && !scanned_[row].thumbnail.isNull()) {
        return scanned_[row].thumbnail;
      }
      return {};
    case Qt::ForegroundRole:
      if (row >= plan_.size()) return {};
      // Problems in red; duplicates, skipped unless asked for, greyed.
      if (plan_[row].verdict == photo_import::Verdict::Problem) return QColor(Qt::red);
      if (plan_[row].verdict == photo_import::Verdict::Duplicate) return QColor(Qt::darkGray);
      return {};
    default:
      return {};
  }
}

QVariant PhotoPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  static const char* const kTitles[] = {"写真", "撮影日時", "画像名", "判定"};
  return ToQt(Cp932(kTitles[section]));
}
