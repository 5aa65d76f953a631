/*
 * Drives the CSV import window in three steps: read a file into the preview model, show counts for
 * its plan, then add the chosen rows to the catch log. Reading clears the previous preview first,
 * reads the file with a progress callback, checks it against the log, and hands both the table and
 * the plan to the preview model. Adding checks the stored table again against the log as it stands
 * at that moment. It then gathers rows by verdict and the duplicates box, clears the preview, and
 * only then calls AddEntries.
 */
#include "tools/UcsvImport.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include "controls/ByteLimitedEdit.h"
#include "controls/FailureBoundary.h"
#include "controls/Label.h"
#include "controls/OneStopTable.h"
#include "controls/QtText.h"
#include "controls/ResultAnnouncement.h"
#include "controls/WindowLook.h"
#include "platform/Failure.h"
#include "platform/MessageText.h"
#include "storage/CsvImport.h"
#include "storage/CsvReader.h"
#include "storage/RecordStore.h"
#include "tools/CatchLogAccess.h"
#include "tools/CsvFileDialog.h"
#include "tools/CsvPreviewModel.h"
#include "tools/GuardedButton.h"

TfrmCsvImport::TfrmCsvImport(CatchLogAccess& catchLog) : catchLog_(catchLog) {
  ApplyWindowLook(*this, Cp932("CSV 読み込み"), WindowBorder::Fixed);
  lblFileName =
      new Label(this, Cp932("読み込むファイル"), font(), Qt::AlignLeft | Qt::AlignVCenter);
  lblFileName->setGeometry(12, 14, 100, 24);
  edtFileName = new ByteLimitedEdit(this, font(), 0, InputMethodMode::Closed);
  edtFileName->setGeometry(116, 14, 480, 24);
  lblFileName->setBuddy(edtFileName);
  btnBrowse = MakeGuardedButton(this, "参照…", {602, 12, 80, 28}, [this] { btnBrowseClick(); });
  btnRead = MakeGuardedButton(this, "読み込む", {688, 12, 88, 28}, [this] { btnReadClick(); });
  pbRead = new QProgressBar(this);
  pbRead->setGeometry(784, 14, 168, 24);
  // The bar runs from 0 to 1000, so the read callback reports progress in tenths of a percent
  // whatever the file size.
  pbRead->setRange(0, 1000);
  pbRead->setValue(0);

  preview_ = new CsvPreviewModel(this);
  grdPreview = new QTableView(this);
  grdPreview->setModel(preview_);
  grdPreview->setAccessibleName(QStringLiteral("読み込んだ行"));
  KeepOneTabStop(*grdPreview);
  grdPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdPreview->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdPreview->verticalHeader()->hide();
  // Rows of one fixed height, so that a million of them are laid out without measuring any.
  grdPreview->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grdPreview->verticalHeader()->setDefaultSectionSize(20);
  grdPreview->horizontalHeader()->setStretchLastSection(true);
  grdPreview->setGeometry(12, 48, 940, 356);
  lblLeftOut = new Label(this, "", font(), Qt::AlignLeft | Qt::AlignVCenter);
  // The left-out label wraps, since the text set after reading can be longer than one line.
  lblLeftOut->setWordWrap(true);
  lblLeftOut->setGeometry(12, 408, 940, 44);

  cbAddDuplicates = new QCheckBox(ToQt(Cp932("既にある釣果と同じ行も追加する")), this);
  cbAddDuplicates->setGeometry(12, 458, 260, 24);
  connect(cbAddDuplicates, &QCheckBox::clicked, this,
          [this] { failure_boundary::Guarded([&] { cbAddDuplicatesClick(); }); });
  lblSummary = new Label(this, "", font(), Qt::AlignLeft | Qt::AlignVCenter);
  lblSummary->setGeometry(280, 458, 580, 24);
  btnAdd = MakeGuardedButton(this, "追加", {872, 456, 80, 28}, [this] { btnAddClick(); });
  // Add stays disabled until a read gives rows worth adding; Recheck is what enables it.
  btnAdd->setEnabled(false);
  setFixedSize(964, 494);
}

void TfrmCsvImport::Present() {
  show();
  raise();
  activateWindow();
}

void TfrmCsvImport::btnBrowseClick() {
  if (const auto path =
          ChooseCsvFile(this, CsvFileUse::Read, FolderOfFile(catchLog_.CatchLog().FileName()))) {
    edtFileName->SetText(*path);
    // Choosing a file reads it at once, so Browse and Read share one path, including the Failure
    // for an empty name.
    btnReadClick();
  }
}

void TfrmCsvImport::btnReadClick() {
  // Whatever was read before goes first, so that a file that fails leaves nothing to add.
  preview_->Clear();
  btnAdd->setEnabled(false);
  AnnounceResult(*lblSummary, "");
  AnnounceResult(*lblLeftOut, "");
  pbRead->setValue(0);
  // The empty-name check comes after the clearing, so pressing Read with no name still empties an
  // earlier preview.
  if (edtFileName->Text().empty()) throw Failure(Cp932("読み込むファイルの名前を入れてください"));
  const std::string typed = edtFileName->Text();
  const std::string path =
      typed.starts_with('/') ? typed : FolderOfFile(catchLog_.CatchLog().FileName()) + typed;
  csv::CsvTable table = csv::ReadCsvFile(path, [this](std::size_t done, std::size_t total) {
    // Progress is done/total scaled to 0..1000; for example, 250 done of 1000 gives 250. An empty
    // total shows full instead of dividing by zero. repaint draws the bar at once, because the
    // read runs on this thread without returning to the event loop.
    pbRead->setValue(total == 0 ? 1000 : static_cast<int>(done * 1000 / total));
    pbRead->repaint();
  });
  // CheckImport judges each table row against the log; the left-out column text from its result is
  // shown straight away.
  csv::ImportPlan plan = csv::CheckImport(table, catchLog_.CatchLog());
  AnnounceResult(*lblLeftOut, plan.leftOutColumns);
  // Table and plan are moved into the preview model, whose Table and Plan are read from then on.
  preview_->Show(std::move(table), std::move(plan));
  grdPreview->resizeColumnsToContents();
  // Recheck shows the counts and decides whether Add is enabled.
  Recheck();
}

void TfrmCsvImport::cbAddDuplicatesClick() {
  Recheck();
}

int TfrmCsvImport::RowsToAdd() const {
  const auto& plan = preview_->Plan();
  // Duplicates count only while the box is ticked. For example, 5 additions and 3 duplicates give
  // 8 with the box and 5 without; problem rows never count.
  return plan.additions + (cbAddDuplicates->isChecked() ? plan.duplicates : 0);
}

void TfrmCsvImport::Recheck() {
  const auto& plan = preview_->Plan();
  // The counts come from the plan and do not change with the checkbox; only the enabling of Add
  // below depends on the box.
  AnnounceResult(*lblSummary,
                 FormatText(Cp932("追加 %d 行、既にある釣果と同じ %d 行、問題のある %d 行"),
                            {std::to_string(plan.additions), std::to_string(plan.duplicates),
                             std::to_string(plan.problems)}));
  btnAdd->setEnabled(RowsToAdd() > 0);
}

void TfrmCsvImport::btnAddClick() {
  // The log may have changed since the preview: the rows are judged again against it now.
  const auto& table = preview_->Table();
  // The fresh plan decides this add only; its checks are indexed by record number, one for each
  // row of table.records.
  const csv::ImportPlan plan = csv::CheckImport(table, catchLog_.CatchLog());
  const bool withDuplicates = cbAddDuplicates->isChecked();
  // table refers to the model's copy, so every entry must be built before the model is cleared
  // below.
  std::vector<CatchLogAccess::EntryTexts> entries;
  for (std::size_t r = 0; r < table.records.size(); ++r) {
    const auto verdict = plan.checks[r].verdict;
    if (verdict == csv::Verdict::Add || (withDuplicates && verdict == csv::Verdict::Duplicate)) {
      entries.push_back(csv::EntryOf(plan, table, table.records[r]));
    }
  }
  // Skipped rows are every record the fresh plan did not let through: problem rows and, without
  // the box, duplicates.
  const std::size_t skipped = table.records.size() - entries.size();
  // Nothing is left to add twice, whatever the adding does.
  preview_->Clear();
  btnAdd->setEnabled(false);
  AnnounceResult(*lblSummary, "");
  // AddEntries returns how many it added, which can be fewer than requested. For example, 10
  // records with 7 gathered and 6 added report 6 added and 4 not added.
  const std::size_t added = catchLog_.AddEntries(entries);
  AnnounceResult(*lblSummary, FormatText(Cp932("%d 件を追加しました。%d 行は追加しませんでした"),
                                         {std::to_string(added),
                                          std::to_string(skipped + entries.size() - added)}));
}
