#pragma once

#include <functional>
#include <memory>

#include "app/FileArgument.h"

class TfrmPicNameEdit;
class TfrmTarnwick;
class TfrmZoomUpPic;

// The three windows of a run, in the order they are created.
struct Windows {
  Windows();
  ~Windows();
  Windows(Windows&&) noexcept;
  std::unique_ptr<TfrmTarnwick> catchLog;
  std::unique_ptr<TfrmPicNameEdit> picNameEdit;
  std::unique_ptr<TfrmZoomUpPic> zoomUpPic;
};

// Creates the windows in their order, each reachable through its application-wide reference
// before its creation handler runs; a failure in a creation handler is reported and the
// start-up goes on. The main window is not shown yet.
Windows CreateWindows();

// The session manager's question before the desktop session ends, answered as the close of
// the main window is: refused, after the notice when the session manager lets it be shown
// (`mayInteract` asks it), while the store's change log holds changes; otherwise allowed.
bool SessionMayEnd(TfrmTarnwick& catchLog, const std::function<bool()>& mayInteract);

// The end of the run: every window hidden, then destroyed, the last created first; the catch
// log window's store is closed on the way, which saves the catch log when anything changed.
// A failed save is not the failure box's but the last-resort "Application Error" box's, and
// the exit code 1; otherwise 0. The catch log that could not be saved then goes to a rescue
// file, which the box names. When the save found the data file changed by another program and
// merged into it, the information box says so, unless `mayAsk` is false (a stop signal ended
// the run and nobody may be there to answer).
int CloseDown(Windows windows, bool mayAsk = true);

// The catch log the command line names, opened as 開く opens one once the main window shows.
// A command line that names none the right way gets the failure box, and the window stays as a
// start without one; a name with nothing under it is said once in the information box (a new
// catch log will be made there when something is added) before the empty catch log opens.
void OpenNamedCatchLog(TfrmTarnwick& catchLog, const FileArgument& named);

// What the arguments after the program's name (Qt's own taken out) are: the catch log to open
// at start, as the installed program reads them, or the caller's own (the test and benchmark
// programs that run the whole program).
enum class CommandLine { CallersOwn, NamesACatchLog };

// The whole run: start-up, the event loop, teardown; gives the exit code. `afterFirstPaint`,
// when given, runs once the main window has first been painted (the start-up benchmark ends
// the run there). A catch log the command line names opens before it, as 開く opens one.
int RunTarnwick(int argc, char** argv, const std::function<void()>& afterFirstPaint = {},
                CommandLine commandLine = CommandLine::CallersOwn);
