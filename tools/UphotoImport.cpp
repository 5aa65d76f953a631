/*
 * Runs the photo import window over two owned pieces of work. One is scan_, a PhotoScan that poll_
 * polls every 40 ms; the other is run_, an ImportRun that slices_ steps in time slices. A scan's
 * batches move into the preview model until a plan arrives, and only a complete plan lets Add
 * build its copy list. Adding moves that list into run_, which AddSlice advances until it ends, is
 * stopped or throws; EndRun then reports. BeginWork and EndWork bracket both kinds of work,
 * disabling the choice buttons and showing progress and Stop only once the work has lasted
 * kQuietMilliseconds.
 */
#include "tools/UphotoImport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include "app/StopSignals.h"
#include "controls/FailureBoundary.h"
#include "controls/Label.h"
#include "controls/QtText.h"
#include "controls/ResultAnnouncement.h"
#include "controls/WindowLook.h"
#include "platform/MessageText.h"
#include "storage/PhotoImport.h"
#include "storage/RecordStore.h"
#include "tools/CatchLogAccess.h"
#include "tools/GuardedButton.h"
#include "tools/PhotoFileDialog.h"
#include "tools/PhotoPreviewModel.h"
#include "tools/PhotoScan.h"

namespace {

// Work that takes longer than this shows its progress and a way to stop it.
constexpr int kQuietMilliseconds = 500;
// How long the adding holds the event loop at a time.
constexpr int kSliceMilliseconds = 40;

// Decimal text for message arguments, which FormatText takes as strings.
std::string Count(std::size_t n) {
  return std::to_string(n);
}

}  // namespace

TfrmPhotoImport::TfrmPhotoImport(CatchLogAccess& catchLog) : catchLog_(catchLog) {
  ApplyWindowLook(*this, Cp932("写真から追加"), WindowBorder::Fixed);
  btnChooseFiles =
      MakeGuardedButton(this, "写真を選ぶ…", {12, 12, 120, 28}, [this] { btnChooseFilesClick(); });
  btnChooseFolder = MakeGuardedButton(this, "フォルダを選ぶ…", {138, 12, 130, 28},
                                      [this] { btnChooseFolderClick(); });
  lblChosen = new Label(this, "", font(), Qt::AlignLeft | Qt::AlignVCenter);
  lblChosen->setGeometry(280, 12, 668, 28);

  preview_ = new PhotoPreviewModel(this);
  grdPreview = new QTableView(this);
  grdPreview->setModel(preview_);
  grdPreview->setAccessibleName(ToQt(Cp932("取り込む写真")));
  grdPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdPreview->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdPreview->setSelectionMode(QAbstractItemView::SingleSelection);
  // One tab stop: Tab leaves the table, the arrows move within it.
  grdPreview->setTabKeyNavigation(false);
  grdPreview->setWordWrap(false);
  // Icon size and row height follow kThumbnailSide, with a 4-pixel margin on each row.
  grdPreview->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
  grdPreview->verticalHeader()->hide();
  // A fixed row height lets the view lay out rows without measuring each one.
  grdPreview->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grdPreview->verticalHeader()->setDefaultSectionSize(kThumbnailSide + 4);
  grdPreview->horizontalHeader()->setStretchLastSection(true);
  grdPreview->setGeometry(12, 48, 936, 420);
  grdPreview->setColumnWidth(0, 210);
  grdPreview->setColumnWidth(1, 300);
  grdPreview->setColumnWidth(2, 150);

  cbAddDuplicates = new QCheckBox(ToQt(Cp932("重複も追加する")), this);
  cbAddDuplicates->setGeometry(12, 476, 200, 24);
  connect(cbAddDuplicates, &QCheckBox::clicked, this,
          [this] { failure_boundary::Guarded([&] { cbAddDuplicatesClick(); }); });
  pbWork = new QProgressBar(this);
  pbWork->setGeometry(220, 476, 540, 24);
  pbWork->setAccessibleName(ToQt(Cp932("進み具合")));
  // Progress bar and Stop start hidden; showProgress_ reveals them only for work that lasts past
  // kQuietMilliseconds.
  pbWork->hide();
  btnStop = MakeGuardedButton(this, "中止", {768, 474, 80, 28}, [this] { btnStopClick(); });
  btnStop->hide();
  btnAdd = MakeGuardedButton(this, "追加", {868, 474, 80, 28}, [this] { btnAddClick(); });
  btnAdd->setEnabled(false);
  lblSummary = new Label(this, "", font(), Qt::AlignLeft | Qt::AlignTop);
  lblSummary->setWordWrap(true);
  lblSummary->setGeometry(12, 510, 936, 84);
  setFixedSize(960, 600);

  poll_.setInterval(40);
  connect(&poll_, &QTimer::timeout, this,
          [this] { failure_boundary::Guarded([&] { TakeScanned(); }); });
  // An interval of 0 fires whenever the event loop is idle, so adding runs slice after slice while
  // input is still handled between slices.
  slices_.setInterval(0);
  // No Guarded here: AddSlice has its own, which also ends the run on a throw.
  connect(&slices_, &QTimer::timeout, this, [this] { AddSlice(); });
  showProgress_.setSingleShot(true);
  showProgress_.setInterval(kQuietMilliseconds);
  // The timer fires once. If the work has already ended by then, nothing is shown, so short work
  // never flashes a progress bar.
  connect(&showProgress_, &QTimer::timeout, this, [this] {
    if (!Working()) return;
    pbWork->show();
    btnStop->show();
  });
}

// Defined here, where PhotoScan and ImportRun are complete types, so their unique_ptr members can
// destroy them.
TfrmPhotoImport::~TfrmPhotoImport() = default;

void TfrmPhotoImport::Present() {
  show();
  raise();
  activateWindow();
}

bool TfrmPhotoImport::Working() const {
  // A scan counts as work only until its plan arrives, so thumbnails still coming afterwards do
  // not block Add or the choices; a run counts for as long as it exists.
  return (scan_ != nullptr && !planned_) || run_ != nullptr;
}

void TfrmPhotoImport::btnChooseFilesClick() {
  std::vector<std::string> paths = ChoosePhotoFiles(this);
  // An empty list means nothing was chosen, and the current preview stays.
  if (!paths.empty()) ShowPhotosOf(std::move(paths));
}

void TfrmPhotoImport::btnChooseFolderClick() {
  // A folder is passed as a one-path list, like any list of files.
  if (std::optional<std::string> folder = ChoosePhotoFolder(this)) ShowPhotosOf({*folder});
}

void TfrmPhotoImport::ShowPhotosOf(std::vector<std::string> paths) {
  // New choices are ignored while a run is adding.
  if (run_) return;
  // The earlier scan is dropped before the new one starts, so its batches never reach the new
  // preview.
  scan_.reset();
  planned_ = false;
  preview_->Clear();
  btnAdd->setEnabled(false);
  lblSummary->SetCaption("");
  // A single path is shown as it is; several are shown as a count of files.
  lblChosen->SetCaption(paths.size() == 1
                            ? paths.front()
                            : FormatText(Cp932("%s 個のファイル"), {Count(paths.size())}));
  // Holdings are read from the picture folder and the log's picture names at the moment of
  // choosing, and handed to the scan with the paths.
  photo_import::Holdings holdings = photo_import::LookAt(
      catchLog_.PictureFolder(), photo_import::PictureNamesOf(catchLog_.CatchLog()));
  scan_ = std::make_unique<PhotoScan>(std::move(paths), std::move(holdings));
  // A 0..0 range makes the bar show a busy state until TakeScanned sets its maximum from the list.
  BeginWork(0);
  poll_.start();
}

void TfrmPhotoImport::TakeScanned() {
  if (!scan_) return;
  // Take hands over whatever has become ready since the last poll; each part may be absent or
  // empty.
  PhotoScan::Ready ready = scan_->Take();
  if (ready.listed) {
    preview_->List(*ready.listed);
    // The bar's maximum becomes the number of listed photos, and its value the count scanned so
    // far.
    pbWork->setRange(0, static_cast<int>(ready.listed->size()));
  }
  preview_->AddScanned(std::move(ready.scanned));
  pbWork->setValue(static_cast<int>(preview_->Scanned()));
  if (ready.plan) {
    // Once the plan arrives, the scan no longer counts as work and the counts are shown, even
    // while thumbnails are still coming.
    preview_->SetPlan(*std::move(ready.plan));
    planned_ = true;
    ShowPlan();
  }
  // Thumbnails are placed by row, so they may arrive in any order after the plan.
  for (auto& [row, thumbnail] : ready.thumbnails)
    preview_->SetThumbnail(row, std::move(thumbnail));
  if (ready.finished) EndScan();
}

void TfrmPhotoImport::EndScan() {
  poll_.stop();
  // scan_ is released before ShowPlan, so Working is already false inside it.
  scan_.reset();
  // A reading stopped before its list was complete.
  if (!planned_) ShowPlan();
}

void TfrmPhotoImport::ShowPlan() {
  // EndWork comes first, so the choice buttons are back whatever message follows.
  EndWork();
  if (!preview_->Planned()) {
    // Stopped before every photo was looked at: nothing may be added from a part.
    preview_->Clear();
    Tell(Cp932("写真の読み込みを中止しました"));
    return;
  }
  // A complete plan over no photos, such as an empty folder, leaves Add disabled with its own
  // message.
  if (preview_->Listed() == 0) {
    Tell(Cp932("写真が見つかりません"));
    return;
  }
  Recheck();
}

void TfrmPhotoImport::cbAddDuplicatesClick() {
  // The box recounts only a finished, non-empty plan; during work or after a stop it changes
  // nothing until the next plan.
  if (!Working() && preview_->Planned() && preview_->Listed() > 0) Recheck();
}

int TfrmPhotoImport::PhotosToAdd() const {
  int count = 0;
  for (const auto& planned : preview_->Plan()) {
    // Each true comparison adds 1. For example, 2 adds and 3 duplicates give 5 with the box ticked
    // and 2 without.
    count += planned.verdict == photo_import::Verdict::Add ||
             (cbAddDuplicates->isChecked() && planned.verdict == photo_import::Verdict::Duplicate);
  }
  return count;
}

void TfrmPhotoImport::Recheck() {
  int adds = 0, duplicates = 0, problems = 0;
  for (const auto& planned : preview_->Plan()) {
    adds += planned.verdict == photo_import::Verdict::Add;
    duplicates += planned.verdict == photo_import::Verdict::Duplicate;
    problems += planned.verdict == photo_import::Verdict::Problem;
  }
  Tell(FormatText(
      Cp932("写真 %s 枚: 追加 %s 枚、重複 %s 枚、問題 %s 枚"),
      {Count(preview_->Listed()), Count(static_cast<std::size_t>(adds)),
       Count(static_cast<std::size_t>(duplicates)), Count(static_cast<std::size_t>(problems))}));
  // Add is enabled only when the box setting leaves at least one photo; with 0 adds and 2
  // duplicates, the box must be ticked.
  btnAdd->setEnabled(PhotosToAdd() > 0);
}

void TfrmPhotoImport::btnAddClick() {
  // Add is ignored while work runs or when there is no complete plan.
  if (Working() || !preview_->Planned()) return;
  const bool withDuplicates = cbAddDuplicates->isChecked();
  std::vector<photo_import::ToCopy> photos;
  const auto& plan = preview_->Plan();
  const auto& scanned = preview_->Photos();
  // Plan and scanned photos are separate lists in the model, so only indexes present in both are
  // taken.
  for (std::size_t i = 0; i < plan.size() && i < scanned.size(); ++i) {
    if (plan[i].verdict == photo_import::Verdict::Add ||
        (withDuplicates && plan[i].verdict == photo_import::Verdict::Duplicate)) {
      photos.push_back({scanned[i].photo.path, scanned[i].photo.taken, plan[i].newName});
    }
  }
  // Nothing is left to add twice, whatever the adding does; no thumbnail is wanted any more.
  scan_.reset();
  poll_.stop();
  preview_->Clear();
  btnAdd->setEnabled(false);
  lblSummary->SetCaption("");
  // The number of photos to copy becomes the progress maximum.
  const auto total = static_cast<int>(photos.size());
  run_ = std::make_unique<photo_import::ImportRun>(
      catchLog_.PictureFolder(), std::move(photos),
      photo_import::PictureNamesOf(catchLog_.CatchLog()),
      [this](const std::vector<photo_import::EntryTexts>& entries) {
        // The run adds its entries through the catch log, and gets back the count that AddEntries
        // returns.
        return catchLog_.AddEntries(entries);
      });
  BeginWork(total);
  slices_.start();
}

void TfrmPhotoImport::AddSlice() {
  failure_boundary::Guarded([&] {
    try {
      // Each tick steps the run until it has no more work, a stop is requested through
      // StopSignals, or kSliceMilliseconds have passed; control then returns to the event loop.
      QElapsedTimer slice;
      slice.start();
      bool more = true;
      while (more && slice.elapsed() < kSliceMilliseconds) {
        more = !StopSignals::StopRequested() && run_->Step();
      }
      // Done counts the photos handled so far, against the total set in BeginWork.
      pbWork->setValue(static_cast<int>(run_->Done()));
      if (!more) EndRun();
    } catch (...) {
      EndRun();
      throw;
    }
  });
}

void TfrmPhotoImport::EndRun() {
  // Stop, close and AddSlice all call this; without a run it does nothing.
  if (!run_) return;
  slices_.stop();
  EndWork();
  // run_ is emptied before the report is built, so Working is false from here on.
  const std::unique_ptr<photo_import::ImportRun> run = std::move(run_);
  std::string told = FormatText(Cp932("%s 件の釣果を追加しました。写真は %s に写しました。"),
                                {Count(run->Added()), catchLog_.PictureFolder()});
  // A run that ends early reports the photos left; for example, 10 in total with 7 done leaves 3.
  if (run->Done() < run->Total()) {
    told += FormatText(Cp932("残る %s 枚は写していません。"), {Count(run->Total() - run->Done())});
  }
  // Each problem goes on its own line below the counts.
  for (const std::string& problem : run->Problems())
    told += "\n" + problem;
  Tell(told);
}

void TfrmPhotoImport::btnStopClick() {
  // Stopping a scan before its plan discards the partial preview. A scan that already has its plan
  // is left to finish its thumbnails.
  if (scan_ && !planned_) {
    scan_.reset();
    poll_.stop();
    EndWork();
    preview_->Clear();
    Tell(Cp932("写真の読み込みを中止しました"));
  }
  // Any run in progress is then ended; with none, EndRun does nothing.
  EndRun();
}

void TfrmPhotoImport::BeginWork(int total) {
  btnChooseFiles->setEnabled(false);
  btnChooseFolder->setEnabled(false);
  // Each piece of work resets the bar and restarts the wait before progress is shown.
  pbWork->setRange(0, total);
  pbWork->setValue(0);
  showProgress_.start();
}

void TfrmPhotoImport::EndWork() {
  showProgress_.stop();
  pbWork->hide();
  // The focus leaves the stop button before it goes, for the next choice.
  if (btnStop->hasFocus()) btnChooseFiles->setFocus();
  btnStop->hide();
  btnChooseFiles->setEnabled(true);
  btnChooseFolder->setEnabled(true);
  // If nothing in the window has focus after the buttons change, focus goes to the first choice so
  // the keyboard still has a place to start.
  if (!btnChooseFiles->hasFocus() && focusWidget() == nullptr) btnChooseFiles->setFocus();
}

void TfrmPhotoImport::Tell(const std::string& cp932) {
  AnnounceResult(*lblSummary, cp932);
}

void TfrmPhotoImport::keyPressEvent(QKeyEvent* event) {
  // Only plain Escape closes the window; Escape with modifiers goes on to the default handling.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TfrmPhotoImport::closeEvent(QCloseEvent* event) {
  // Closing stops the work; what was added stays.
  failure_boundary::Guarded([&] { btnStopClick(); });
  // The default handler accepts the close once the work has been stopped.
  QWidget::closeEvent(event);
}
