#include "catchlog/ToolWindows.h"

#include "tools/CatchLogAccess.h"
#include "tools/UfindCatch.h"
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

void ToolWindows::OpenCsvExport() {}

void ToolWindows::OpenCsvImport() {}
