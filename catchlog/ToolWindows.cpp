#include "catchlog/ToolWindows.h"

#include "tools/CatchLogAccess.h"
#include "tools/UcsvExport.h"
#include "tools/UcsvImport.h"
#include "tools/UfindCatch.h"
#include "tools/UphotoImport.h"
#include "tools/Useason.h"

ToolWindows::ToolWindows(CatchLogAccess& catchLog) : catchLog_(catchLog) {}

ToolWindows::~ToolWindows() = default;

void ToolWindows::OpenFind() {
  if (!find_) find_ = std::make_unique<TfrmFindCatch>(catchLog_);
  find_->Present();
}

void ToolWindows::OpenSeason() {
  if (!season_) season_ = std::make_unique<TfrmSeason>(catchLog_);
  season_->Present();
}

void ToolWindows::OpenCsvExport() {
  // The whole log while the season window has not been opened.
  if (!csvExport_) {
    csvExport_ = std::make_unique<TfrmCsvExport>(
        catchLog_, [this] { return season_ ? season_->DateRange() : DayRange{}; });
  }
  csvExport_->Present();
}

void ToolWindows::OpenCsvImport() {
  if (!csvImport_) csvImport_ = std::make_unique<TfrmCsvImport>(catchLog_);
  csvImport_->Present();
}

void ToolWindows::OpenPhotoImport() {
  if (!photoImport_) photoImport_ = std::make_unique<TfrmPhotoImport>(catchLog_);
  photoImport_->Present();
}
