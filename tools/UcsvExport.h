#pragma once

#include <QWidget>

#include <string>
#include <utility>

class ByteLimitedEdit;
class CatchLogAccess;
class Label;
class QPushButton;
class QRadioButton;

// The CSV export window: a file name (typed or chosen), the encoding (UTF-8 with a byte-order
// mark, or Shift-JIS) and the entries (the whole log or the date range shown in 集計). The file
// is written whole and safely; one that exists is replaced only after a question.
class TfrmCsvExport : public QWidget {
 public:
  explicit TfrmCsvExport(CatchLogAccess& catchLog);

  // Shows the window and brings it to the front, offering `seasonRange` (day numbers, both
  // included) as the range of 集計.
  void Present(std::pair<int, int> seasonRange);

  void btnBrowseClick();
  void btnExportClick();

  Label* lblFileName;
  ByteLimitedEdit* edtFileName;
  QPushButton* btnBrowse;
  Label* lblEncoding;
  QRadioButton* rbUtf8;
  QRadioButton* rbShiftJis;
  Label* lblRange;
  QRadioButton* rbWholeLog;
  QRadioButton* rbSeason;
  QPushButton* btnExport;
  Label* lblResult;

 private:
  // The typed name as a path: a bare name is taken in the catch log's folder.
  std::string TargetPath() const;

  CatchLogAccess& catchLog_;
  std::pair<int, int> seasonRange_{0, 0};
};
