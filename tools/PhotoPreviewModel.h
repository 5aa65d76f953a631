#pragma once

#include <QAbstractTableModel>
#include <QImage>

#include <optional>
#include <string>
#include <vector>

#include "storage/PhotoImport.h"
#include "tools/PhotoScan.h"

// The photos as the import window previews them: the thumbnail with the photo's file name,
// when it was taken, the name it gets in the picture folder, and what becomes of it (追加,
// 重複 or 問題, with the reason). Rows come as the photos are listed, their facts as they are
// scanned, and the verdicts once all are.
class PhotoPreviewModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void Clear();
  void List(const std::vector<std::string>& paths);
  void AddScanned(std::vector<ScannedPhoto> scanned);
  void SetPlan(std::vector<photo_import::PlannedPhoto> plan);
  // The thumbnail of photo `row`, made after it was scanned.
  void SetThumbnail(std::size_t row, QImage thumbnail);

  std::size_t Listed() const { return paths_.size(); }
  std::size_t Scanned() const { return scanned_.size(); }
  bool Planned() const { return !plan_.empty() || paths_.empty(); }
  const std::vector<ScannedPhoto>& Photos() const { return scanned_; }
  const std::vector<photo_import::PlannedPhoto>& Plan() const { return plan_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QString CellText(std::size_t row, int column) const;

  std::vector<std::string> paths_;
  std::vector<ScannedPhoto> scanned_;
  std::vector<photo_import::PlannedPhoto> plan_;
};
