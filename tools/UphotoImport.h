#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class CatchLogAccess;
class Label;
class PhotoPreviewModel;
class PhotoScan;
class QCheckBox;
class QProgressBar;
class QPushButton;
class QTableView;

namespace photo_import {
class ImportRun;
}

// The window that turns photos into catch entries: the photos chosen (files, or a folder and
// its subfolders) previewed with a thumbnail, when each was taken, the name it gets in the
// picture folder and whether it is new; then 追加 copies each new photo into the picture
// folder and adds an entry of its date naming it, and says how many were added and where the
// photos went. The reading and the copying never hold the window up; either can be stopped.
class TfrmPhotoImport : public QWidget {
 public:
  explicit TfrmPhotoImport(CatchLogAccess& catchLog);
  ~TfrmPhotoImport() override;

  // Shows the window and brings it to the front.
  void Present();
  // Previews the photos among `paths` (CP932 files and folders), as the two choosing buttons do.
  void ShowPhotosOf(std::vector<std::string> paths);

  void btnChooseFilesClick();
  void btnChooseFolderClick();
  void cbAddDuplicatesClick();
  void btnAddClick();
  void btnStopClick();

  // Whether a reading or an adding is under way: the list is not complete, or photos are
  // being copied.
  bool Working() const;
  // Whether thumbnails that the photos do not carry are still being made.
  bool Previewing() const { return scan_ != nullptr; }

  QPushButton* btnChooseFiles;
  QPushButton* btnChooseFolder;
  Label* lblChosen;
  QTableView* grdPreview;
  QCheckBox* cbAddDuplicates;
  QProgressBar* pbWork;
  QPushButton* btnStop;
  QPushButton* btnAdd;
  Label* lblSummary;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void TakeScanned();
  void AddSlice();
  void ShowPlan();
  void EndScan();
  void EndRun();
  void BeginWork(int total);
  void EndWork();
  void Recheck();
  int PhotosToAdd() const;
  void Tell(const std::string& cp932);

  CatchLogAccess& catchLog_;
  PhotoPreviewModel* preview_;
  std::unique_ptr<PhotoScan> scan_;
  bool planned_ = false;  // the reading's list is complete
  std::unique_ptr<photo_import::ImportRun> run_;
  QTimer poll_;
  QTimer slices_;
  QTimer showProgress_;
};
