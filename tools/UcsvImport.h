#pragma once

#include <QWidget>

#include <string>

class ByteLimitedEdit;
class CatchLogAccess;
class CsvPreviewModel;
class Label;
class QCheckBox;
class QProgressBar;
class QPushButton;
class QTableView;

// The CSV import window: a file chosen or typed, read into a preview of every row with what
// becomes of it (added, already in the log, or its problem) and the columns left out, then the
// rows fit to add added to the catch log as 追加 adds an entry, and the counts of added and
// skipped rows told.
class TfrmCsvImport : public QWidget {
 public:
  explicit TfrmCsvImport(CatchLogAccess& catchLog);

  // Shows the window and brings it to the front.
  void Present();

  void btnBrowseClick();
  void btnReadClick();
  void cbAddDuplicatesClick();
  void btnAddClick();

  Label* lblFileName;
  ByteLimitedEdit* edtFileName;
  QPushButton* btnBrowse;
  QPushButton* btnRead;
  QProgressBar* pbRead;
  QTableView* grdPreview;
  Label* lblLeftOut;
  QCheckBox* cbAddDuplicates;
  Label* lblSummary;
  QPushButton* btnAdd;

 private:
  // Judges the read rows against the catch log as it is now, and shows the counts.
  void Recheck();
  int RowsToAdd() const;

  CatchLogAccess& catchLog_;
  CsvPreviewModel* preview_;
};
