#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "storage/CatchFinder.h"

class ByteLimitedEdit;
class CatchLogAccess;
class Label;
class QPushButton;
class QRadioButton;

// The CSV export window: a file name (typed or chosen), the encoding (UTF-8 with a byte-order
// mark, or Shift-JIS) and the entries (the whole log or the date range 集計 shows at the moment
// of 書き出し). The file is written whole and safely; one that exists is replaced only after a
// question.
class TfrmCsvExport : public QWidget {
 public:
  // The range 集計 shows as it stands; open at both ends when it shows the whole log.
  using SeasonRange = std::function<DayRange()>;

  TfrmCsvExport(CatchLogAccess& catchLog, SeasonRange seasonRange);

  // Shows the window and brings it to the front.
  void Present();
  // Shows the range 集計 shows now beside its choice.
  void ShowSeasonRange();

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

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // The typed name as a path: a bare name is taken in the catch log's folder.
  std::string TargetPath() const;

  CatchLogAccess& catchLog_;
  SeasonRange seasonRange_;
};
