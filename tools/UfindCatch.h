#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "storage/CatchFinder.h"

class ByteLimitedEdit;
class CatchLogAccess;
class DayRangeEdit;
class FoundCatchModel;
class QLabel;
class QTableView;

// The find window: the catches of the open catch log whose texts (名称, 天候, サイズ, 場所, メモ,
// 画像名) hold every word typed, whatever their width, case or kana, within an optional date
// range. The results follow each keystroke; Enter or a double-click on one makes it the catch
// log window's current entry, shown as a click in its grid shows it. The searched texts are
// folded a slice at a time between the window's events, so that the window shows and takes
// keys at once on any catch log; meanwhile it shows what the entries folded so far hold.
class TfrmFindCatch : public QWidget {
 public:
  explicit TfrmFindCatch(CatchLogAccess& catchLog);
  ~TfrmFindCatch() override;

  // Shows the window and brings it to the front with the text box ready for typing.
  void Present();
  // Finds again with the text and range as they stand.
  void Refresh();
  // Shows result `result` in the catch log window; when the catch log has changed since the
  // results were found, finds again instead, since the result may now be another catch.
  void ShowResult(int result);

  ByteLimitedEdit* edtFindText;
  DayRangeEdit* dateRange;
  QLabel* lblCount;
  QTableView* grdResults;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // Folds the searched texts for a slice of time; true once every entry is folded.
  bool IndexSlice();
  // Finds with the text and range as they stand in what is folded so far.
  void ShowResults(bool whole);

  CatchLogAccess& catchLog_;
  CatchFinder finder_;
  QTimer indexing_;        // the next slice of folding, while some entries are left
  QElapsedTimer shownAt_;  // when results were last shown while folding
  bool leftOut_ = false;   // characters Shift-JIS lacks were left out of the text
  std::unique_ptr<FoundCatchModel> results_;
  std::uint64_t foundAt_ = 0;  // the store's revision the results were found at
};
