/*
 * Creates each tool window lazily through one template helper: on the first open it builds the
 * window from its constructor arguments and applies the tool-window rules, and later opens reuse
 * the same object and only present it. The CSV export gets a callback that asks for the season
 * window's range each time it is called, not when the export window is made.
 */
#include "catchlog/ToolWindows.h"

#include "controls/ToolWindowRules.h"
#include "tools/CatchLogAccess.h"
#include "tools/UcsvExport.h"
#include "tools/UcsvImport.h"
#include "tools/UfindCatch.h"
#include "tools/UphotoImport.h"
#include "tools/Useason.h"

namespace {

// Made on first use from `arguments`, as a tool window of `owner`.
template <typename Window, typename... Arguments>
Window& Made(std::unique_ptr<Window>& window, QWidget& owner, Arguments&&... arguments) {
  if (!window) {
    window = std::make_unique<Window>(std::forward<Arguments>(arguments)...);
    // Applied only when the window is created, so each window gets its rules exactly once.
    ApplyToolWindowRules(*window, owner);
  }
  return *window;
}

}  // namespace

ToolWindows::ToolWindows(CatchLogAccess& catchLog, QWidget& owner)
    : catchLog_(catchLog), owner_(owner) {}

ToolWindows::~ToolWindows() = default;

void ToolWindows::OpenFind() {
  Made(find_, owner_, catchLog_).Present();
}

void ToolWindows::OpenSeason() {
  Made(season_, owner_, catchLog_).Present();
}

void ToolWindows::OpenCsvExport() {
  // The whole log while the season window has not been opened.
  Made(csvExport_, owner_, catchLog_, [this] {
    return season_ ? season_->DateRange() : DayRange{};
  }).Present();
}

void ToolWindows::OpenCsvImport() {
  Made(csvImport_, owner_, catchLog_).Present();
}

void ToolWindows::OpenPhotoImport() {
  Made(photoImport_, owner_, catchLog_).Present();
}
