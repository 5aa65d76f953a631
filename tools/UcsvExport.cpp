/*
 * Builds and runs the CSV export window. The constructor lays out fixed-position widgets, and each
 * button's click runs inside failure_boundary::Guarded, which is where the Failure exceptions the
 * handlers throw end up. On export, the typed name is resolved against the catch log's folder and
 * checked against the open log file. The season range is then read again from the supplied
 * function, and the CSV text is built in memory. Only after that is an existing file confirmed and
 * replaced.
 */
#include "tools/UcsvExport.h"

#include <sys/stat.h>

#include <QButtonGroup>
#include <QEvent>
#include <QPushButton>
#include <QRadioButton>

#include "app/MessageDialog.h"
#include "controls/ByteLimitedEdit.h"
#include "controls/FailureBoundary.h"
#include "controls/Label.h"
#include "controls/QtText.h"
#include "controls/ResultAnnouncement.h"
#include "controls/WindowLook.h"
#include "platform/Calendar.h"
#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "platform/MessageText.h"
#include "storage/CsvWriter.h"
#include "storage/RecordStore.h"
#include "tools/CatchLogAccess.h"
#include "tools/CsvFileDialog.h"
#include "tools/RangeText.h"

namespace {

// Creates a left-aligned, vertically centred label in the parent's font at an absolute geometry;
// the parent owns it through Qt's parent-child tree.
Label* MakeLabel(QWidget* parent, const char* caption, QRect geometry) {
  auto* label = new Label(parent, Cp932(caption), parent->font(), Qt::AlignLeft | Qt::AlignVCenter);
  label->setGeometry(geometry);
  return label;
}

// Works like MakeLabel for a radio button, and also adds it to the group so that choices in one
// group exclude one another; the parent, not the group, owns the button.
QRadioButton* MakeChoice(QWidget* parent, QButtonGroup& group, const char* caption,
                         QRect geometry) {
  auto* choice = new QRadioButton(ToQt(Cp932(caption)), parent);
  choice->setGeometry(geometry);
  group.addButton(choice);
  return choice;
}

// Whether the two paths name one file (through links too); false when either is missing.
bool SameFile(std::string_view a, std::string_view b) {
  // A name that cannot be converted gives an empty optional, and the whole test is then false.
  const auto systemA = cp932::ToSystemName(a);
  const auto systemB = cp932::ToSystemName(b);
  struct stat statusA, statusB;
  // Equal device and inode numbers identify one file even when the two paths differ by links or
  // relative parts.
  return systemA && systemB && stat(systemA->c_str(), &statusA) == 0 &&
         stat(systemB->c_str(), &statusB) == 0 && statusA.st_dev == statusB.st_dev &&
         statusA.st_ino == statusB.st_ino;
}

}  // namespace

// Keeps a reference to the catch log access, so that object must outlive the window. The season
// range function is called each time the range is needed, not once here.
TfrmCsvExport::TfrmCsvExport(CatchLogAccess& catchLog, SeasonRange seasonRange)
    : catchLog_(catchLog), seasonRange_(std::move(seasonRange)) {
  ApplyWindowLook(*this, Cp932("CSV 書き出し"), WindowBorder::Fixed);
  lblFileName = MakeLabel(this, "書き出し先", {12, 14, 76, 24});
  edtFileName = new ByteLimitedEdit(this, font(), 0, InputMethodMode::Closed);
  edtFileName->setGeometry(92, 14, 330, 24);
  lblFileName->setBuddy(edtFileName);
  btnBrowse = new QPushButton(ToQt(Cp932("参照…")), this);
  btnBrowse->setGeometry(428, 12, 80, 28);
  // The connection uses this window as its context, so Qt drops it when the window is destroyed.
  connect(btnBrowse, &QPushButton::clicked, this,
          [this] { failure_boundary::Guarded([&] { btnBrowseClick(); }); });

  auto* encodings = new QButtonGroup(this);
  lblEncoding = MakeLabel(this, "文字コード", {12, 50, 76, 24});
  rbUtf8 = MakeChoice(this, *encodings, "UTF-8（BOM 付き）", {92, 50, 160, 24});
  rbShiftJis = MakeChoice(this, *encodings, "Shift-JIS", {262, 50, 160, 24});
  // UTF-8 and the whole log are the defaults each time the window is built.
  rbUtf8->setChecked(true);

  auto* ranges = new QButtonGroup(this);
  lblRange = MakeLabel(this, "範囲", {12, 82, 76, 24});
  rbWholeLog = MakeChoice(this, *ranges, "全件", {92, 82, 80, 24});
  rbSeason = MakeChoice(this, *ranges, "集計の期間", {182, 82, 326, 24});
  rbWholeLog->setChecked(true);

  btnExport = new QPushButton(ToQt(Cp932("書き出し")), this);
  btnExport->setGeometry(428, 118, 80, 28);
  connect(btnExport, &QPushButton::clicked, this,
          [this] { failure_boundary::Guarded([&] { btnExportClick(); }); });
  // The result label starts empty; AnnounceResult writes the outcome of an export into it.
  lblResult = MakeLabel(this, "", {12, 120, 410, 24});
  setFixedSize(520, 158);
}

void TfrmCsvExport::Present() {
  // The range beside the season choice is refreshed before showing, since it may have changed
  // while the window was closed.
  ShowSeasonRange();
  show();
  raise();
  activateWindow();
}

void TfrmCsvExport::ShowSeasonRange() {
  rbSeason->setText(ToQt(FormatText(Cp932("集計の期間（%s）"), {RangeText(seasonRange_())})));
}

void TfrmCsvExport::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The range may have changed in 集計 while this window was in the background.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) ShowSeasonRange();
}

void TfrmCsvExport::btnBrowseClick() {
  // The dialog opens in the folder of the open catch log; when it gives no path, the typed name
  // stays as it was.
  if (const auto path =
          ChooseCsvFile(this, CsvFileUse::Write, FolderOfFile(catchLog_.CatchLog().FileName())))
    edtFileName->SetText(*path);
}

std::string TfrmCsvExport::TargetPath() const {
  const std::string typed = edtFileName->Text();
  // Only a leading slash counts as absolute. Anything else, including a name with folders such as
  // sub/out.csv, is appended directly to what FolderOfFile returns.
  return typed.starts_with('/') ? typed : FolderOfFile(catchLog_.CatchLog().FileName()) + typed;
}

void TfrmCsvExport::btnExportClick() {
  // The old result is cleared first, so a Failure thrown below never leaves the previous count on
  // show.
  AnnounceResult(*lblResult, "");
  if (edtFileName->Text().empty()) throw Failure(Cp932("書き出すファイルの名前を入れてください"));
  const std::string path = TargetPath();
  const RecordStore& store = catchLog_.CatchLog();
  // The open log file is refused before any CSV text is built.
  if (SameFile(path, store.FileName())) {
    throw Failure(Cp932("開いている釣果データのファイルには書き出せません"));
  }
  // The range 集計 shows now, which the choice then names.
  ShowSeasonRange();
  // An open end is widened to the first or last day number, so a season with only a start exports
  // from that day to the end.
  const DayRange season = seasonRange_();
  const auto range = rbSeason->isChecked()
                         ? std::optional(csv::DayRange{season.first.value_or(kFirstDayNumber),
                                                       season.last.value_or(kLastDayNumber)})
                         : std::nullopt;
  // The whole CSV is built in memory before the overwrite question, so a failure while building
  // never touches an existing file.
  const csv::ExportText text = csv::MakeCsv(
      store, rbShiftJis->isChecked() ? csv::Encoding::ShiftJis : csv::Encoding::Utf8, range);
  if (files::FileExists(path) &&
      !Confirm(FormatText(Cp932("ファイル %s は既にあります。置き換えますか？"), {path}))) {
    // Declining the question returns with the result label left empty.
    return;
  }
  csv::WriteCsvFile(path, text.bytes);
  // The count reported is text.entries from MakeCsv, not a count of lines in the written file.
  AnnounceResult(*lblResult,
                 FormatText(Cp932("%d 件を書き出しました"), {std::to_string(text.entries)}));
}
