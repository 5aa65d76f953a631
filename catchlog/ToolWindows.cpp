#include "catchlog/ToolWindows.h"

#include "controls/ToolWindowRules.h"
#include "platform/Calendar.h"
#include "tools/CatchLogAccess.h"
#include "tools/UcsvExport.h"
#include "tools/UcsvImport.h"
#include "tools/UfindCatch.h"
#include "tools/Useason.h"

namespace {

// Made on first use, as a tool window of `owner`.
template <typename Window>
Window& Made(std::unique_ptr<Window>& window, CatchLogAccess& catchLog, QWidget& owner) {
  if (!window) {
    window = std::make_unique<Window>(catchLog);
    ApplyToolWindowRules(*window, owner);
  }
  return *window;
}

}  // namespace

ToolWindows::ToolWindows(CatchLogAccess& catchLog, QWidget& owner)
    : catchLog_(catchLog), owner_(owner) {}

ToolWindows::~ToolWindows() = default;

void ToolWindows::OpenFind() {
  Made(find_, catchLog_, owner_).Present();
}

void ToolWindows::OpenSeason() {
  Made(season_, catchLog_, owner_).Present();
}

void ToolWindows::OpenCsvExport() {
  // The whole log while the season window has not been opened.
  Made(csvExport_, catchLog_, owner_)
      .Present(season_ ? season_->DateRange() : std::pair{kFirstDayNumber, kLastDayNumber});
}

void ToolWindows::OpenCsvImport() {
  Made(csvImport_, catchLog_, owner_).Present();
}
