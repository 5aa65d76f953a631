/*
 * Runs the find window. Each keystroke or range change calls Refresh, which passes the store to
 * the finder, finds the matching rows, records the store's revision and hands the rows to the
 * results model. Before showing a result, the window compares the store's revision with the
 * recorded one. If the log has changed since, it finds again instead of opening a row number that
 * may now name another catch. Activating the window after such a change also finds again.
 */
#include "tools/UfindCatch.h"

#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

#include "controls/ByteLimitedEdit.h"
#include "controls/FailureBoundary.h"
#include "controls/OneStopTable.h"
#include "controls/QtText.h"
#include "controls/ResultAnnouncement.h"
#include "controls/WindowLook.h"
#include "platform/MessageText.h"
#include "storage/RecordStore.h"
#include "tools/CatchLogAccess.h"
#include "tools/DayRangeEdit.h"
#include "tools/FoundCatchModel.h"

TfrmFindCatch::TfrmFindCatch(CatchLogAccess& catchLog)
    : catchLog_(catchLog), results_(std::make_unique<FoundCatchModel>(catchLog.CatchLog())) {
  ApplyWindowLook(*this, Cp932("検索"), WindowBorder::Sizeable);

  edtFindText = new ByteLimitedEdit(this, font(), 200, InputMethodMode::Hiragana);
  edtFindText->setAccessibleName(QStringLiteral("検索する言葉"));
  edtFindText->LeaveOutUnwritable();
  dateRange = new DayRangeEdit(this, "期間");
  lblCount = new QLabel(this);
  grdResults = new QTableView(this);
  grdResults->setModel(results_.get());
  grdResults->setAccessibleName(QStringLiteral("見つかった釣果"));
  KeepOneTabStop(*grdResults);
  grdResults->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdResults->setSelectionMode(QAbstractItemView::SingleSelection);
  grdResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdResults->setWordWrap(false);
  grdResults->verticalHeader()->hide();
  // Rows of one height, so that the view never measures the texts of every result.
  grdResults->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grdResults->horizontalHeader()->setStretchLastSection(true);
  grdResults->setColumnWidth(0, 90);
  grdResults->setColumnWidth(1, 160);
  grdResults->setColumnWidth(2, 90);

  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(ToQt(Cp932("検索語")), this), 0, 0);
  layout->addWidget(edtFindText, 0, 1);
  layout->addWidget(dateRange, 1, 0, 1, 2);
  layout->addWidget(lblCount, 2, 0, 1, 2);
  layout->addWidget(grdResults, 3, 0, 1, 2);

  connect(edtFindText, &QLineEdit::textChanged, this,
          [this] { failure_boundary::Guarded([&] { Refresh(); }); });
  // A change to the range finds again, just as typing does.
  dateRange->SetOnChange([this] { Refresh(); });
  // Enter in the text box shows the chosen result, or the first.
  connect(edtFindText, &QLineEdit::returnPressed, this, [this] {
    const QModelIndex current = grdResults->currentIndex();
    // With no results Enter does nothing; with no current row it takes row 0, so a fresh search
    // with three hits shows the first.
    if (results_->rowCount() > 0) {
      failure_boundary::Guarded([&] { ShowResult(current.isValid() ? current.row() : 0); });
    }
  });
  // Enter on a result, or a double-click.
  connect(grdResults, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
    failure_boundary::Guarded([&] { ShowResult(index.row()); });
  });
  resize(560, 480);
}

// Defined here, where FoundCatchModel is a complete type, so the unique_ptr member can destroy it.
TfrmFindCatch::~TfrmFindCatch() = default;

void TfrmFindCatch::Present() {
  // Refresh runs before showing, so the window never appears with results from an earlier state of
  // the log.
  Refresh();
  show();
  raise();
  activateWindow();
  edtFindText->setFocus();
}

void TfrmFindCatch::Refresh() {
  const RecordStore& store = catchLog_.CatchLog();
  finder_.Follow(store);
  std::vector<int> rows = finder_.Find(edtFindText->Text(), dateRange->Range());
  // The revision is recorded after the find; ShowResult and changeEvent compare against it to tell
  // whether these rows are stale.
  foundAt_ = store.Revision();
  std::string count = FormatText(Cp932("%s 件"), {std::to_string(rows.size())});
  // The note about left-out characters is joined to the count, so that one announcement says both.
  if (edtFindText->TakeLeftOut()) {
    count += Cp932("（Shift-JIS にない文字は検索語から除きました）");
  }
  results_->SetRows(std::move(rows));
  // The first result is current, for Enter in the text box; it is selected, which a screen
  // reader reads out, only while the results have the focus: typing hears the count instead.
  if (results_->rowCount() > 0) {
    grdResults->selectionModel()->setCurrentIndex(
        results_->index(0, 0), grdResults->hasFocus()
                                   ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                   : QItemSelectionModel::NoUpdate);
  }
  AnnounceResult(*lblCount, count);
}

void TfrmFindCatch::ShowResult(int result) {
  // A changed revision means a stored row number may now name another catch, so the list is
  // rebuilt and nothing is shown until the user picks again.
  if (catchLog_.CatchLog().Revision() != foundAt_) {
    Refresh();
    return;
  }
  // A stale or out-of-range index does nothing; for example, result 5 with only 3 rows.
  if (result < 0 || result >= results_->rowCount()) return;
  // The result row is mapped to its store row with StoreRow before it is passed to ShowEntry.
  catchLog_.ShowEntry(results_->StoreRow(result));
}

void TfrmFindCatch::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Coming back to the window after the catch log changed finds again.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
      catchLog_.CatchLog().Revision() != foundAt_) {
    failure_boundary::Guarded([&] { Refresh(); });
  }
}
