#include "app/Startup.h"

#include <QEvent>
#include <QLibraryInfo>
#include <QSessionManager>
#include <QTimer>
#include <QTranslator>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/Application.h"
#include "app/ApplicationTitle.h"
#include "app/DisplayRequired.h"
#include "app/FileArgument.h"
#include "app/MessageDialog.h"
#include "app/ModalBox.h"
#include "app/StopBox.h"
#include "app/StopSignals.h"
#include "catchlog/Utarnwick.h"
#include "controls/FailureBoundary.h"
#include "controls/JapaneseDesktop.h"
#include "controls/LaunchFeedback.h"
#include "controls/QtText.h"
#include "pictures/UpicNameEdit.h"
#include "pictures/UzoomUpPic.h"
#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/MessageText.h"
#include "platform/RescueFile.h"

namespace {

// Runs what the first paint of the main window does not need once that paint is done, so
// that the window appears as soon as it can.
class AfterFirstPaint : public QObject {
 public:
  explicit AfterFirstPaint(std::function<void()> then) : then_(std::move(then)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && then_) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, [then = std::move(then_)] { then(); });
    }
    return false;
  }

 private:
  std::function<void()> then_;
};

// The last-resort report of a failure after the event loop has ended: the failure's kind,
// the executable's file name, an address, and the message with its period.
std::string ApplicationErrorText(const Failure& failure) {
  const std::string& module = ExecutableFileName();
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(&failure));
  const std::string& message = failure.Message();
  const bool endsInPeriod = !message.empty() && message.back() == '.';
  return FormatText("Exception %s in module %s at %s.\r\n%s%s\r\n",
                    {"Failure", module, address, message, endsInPeriod ? "" : "."});
}

// The line the last-resort box gains when the catch log that could not be saved was kept in a
// rescue file; empty when there was nothing to keep or nowhere to keep it.
std::string RescueLine(const RecordStore& store) {
  const std::optional<ByteBuffer>& unsaved = store.UnsavedPacket();
  if (!unsaved) return {};
  const std::optional<std::string> rescue =
      files::WriteRescueFile(store.FileName(), unsaved->View());
  if (!rescue) return {};
  return FormatText(Cp932("保存できなかった内容を %s に書き出しました。\r\n"), {*rescue});
}

// What the information box says after a save that merged into a file another program changed.
std::string MergeNotice(const RecordStore& store) {
  const MergeCounts& counts = *store.LastMerge();
  std::string notice = FormatText(
      Cp932("データファイル %s は, 開いている間にほかのプログラムによって変更されていました。"
            "\r\n今回の変更のうち %s 件をその内容に反映して保存しました。"),
      {store.FileName(), std::to_string(counts.merged)});
  if (counts.notApplied == 0) return notice;
  return notice + FormatText(Cp932("\r\n%s 件は元のデータが変わっていたため, そのままでは反映"
                                   "できませんでした（更新は新しいデータとして追加し, "
                                   "削除は行いませんでした）。"),
                             {std::to_string(counts.notApplied)});
}

// Nothing at all at the path: no file, no folder, no link (a dangling one included).
bool NothingAt(const std::string& path) {
  const std::optional<std::string> systemPath = cp932::ToSystemName(path);
  struct stat status;
  return systemPath && lstat(systemPath->c_str(), &status) != 0 && errno == ENOENT;
}

}  // namespace

void OpenNamedCatchLog(TfrmTarnwick& catchLog, const FileArgument& named) {
  failure_boundary::Guarded([&] {
    if (!named.problem.empty()) throw Failure(named.problem);
    if (!named.path) return;
    // A name typed in the open dialog is a new catch log on purpose; one handed over by a
    // file manager or a terminal was meant to exist, so a slip in it is said before the
    // empty catch log opens.
    if (NothingAt(*named.path)) {
      ShowInformation(FormatText(Cp932("データファイル %s はありません。\r\nデータを追加すると, "
                                       "この名前で新しいデータファイルを作ります。"),
                                 {*named.path}));
    }
    catchLog.OpenDataFileAt(*named.path);
  });
}

Windows::Windows() = default;
Windows::~Windows() = default;
Windows::Windows(Windows&&) noexcept = default;

Windows CreateWindows() {
  // The window class the desktop groups the windows by, and matches the desktop entry with,
  // is the application title; it is fixed with the first window.
  QCoreApplication::setApplicationName(ToQt(ApplicationTitle()));
  Windows windows;
  windows.catchLog = std::make_unique<TfrmTarnwick>();
  // What a task bar that reads the icon name shows for the application's one entry.
  windows.catchLog->setWindowIconText(ToQt(ApplicationTitle()));
  frmTarnwick = windows.catchLog.get();
  failure_boundary::Guarded([&] { windows.catchLog->FormCreate(); });
  windows.picNameEdit = std::make_unique<TfrmPicNameEdit>();
  frmPicNameEdit = windows.picNameEdit.get();
  failure_boundary::Guarded([&] { windows.picNameEdit->FormCreate(); });
  windows.zoomUpPic = std::make_unique<TfrmZoomUpPic>();
  frmZoomUpPic = windows.zoomUpPic.get();
  failure_boundary::Guarded([&] { windows.zoomUpPic->FormCreate(); });
  return windows;
}

int CloseDown(Windows windows, bool mayAsk) {
  windows.zoomUpPic->hide();
  windows.picNameEdit->hide();
  windows.catchLog->hide();
  windows.zoomUpPic.reset();
  frmZoomUpPic = nullptr;
  windows.picNameEdit.reset();
  frmPicNameEdit = nullptr;
  int exitCode = 0;
  try {
    windows.catchLog->cdsFish.Close();
  } catch (const Failure& failure) {
    ShowStopBox(QStringLiteral("Application Error"),
                BoxText(ApplicationErrorText(failure) + RescueLine(windows.catchLog->cdsFish)));
    exitCode = 1;
  }
  if (exitCode == 0 && mayAsk && windows.catchLog->cdsFish.LastMerge()) {
    failure_boundary::Guarded([&] { ShowInformation(MergeNotice(windows.catchLog->cdsFish)); });
  }
  windows.catchLog.reset();
  frmTarnwick = nullptr;
  return exitCode;
}

bool SessionMayEnd(TfrmTarnwick& catchLog, const std::function<bool()>& mayInteract) {
  if (catchLog.cdsFish.ChangeLogCount() == 0) return true;
  if (mayInteract()) catchLog.FormCloseQuery();
  return false;
}

int RunTarnwick(int argc, char** argv, const std::function<void()>& afterFirstPaint,
                CommandLine commandLine) {
  LaunchFeedback launch;  // before Qt reads the launch's id
  auto displayRequired = std::make_optional<DisplayRequired>();
  Application application(argc, argv);
  displayRequired.reset();
  const FileArgument named =
      commandLine == CommandLine::NamesACatchLog ? ReadFileArgument(argc, argv) : FileArgument{};
  StopSignals stopSignals;
  // The installed desktop entry's name: on Wayland it is the windows' app id, which ties them
  // to the entry's icon and name and ends its start-up notification.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.tarnwick.Tarnwick"));
  application.setQuitOnLastWindowClosed(false);
  SetUpJapaneseDesktop();
  ApplicationTitle();  // fixed at start, so that reporting a failure never has to work it out

  Windows windows = CreateWindows();
  // Qt's own texts (in its dialogs) in Japanese; no window shows one before the first paint.
  QTranslator qtTexts;
  AfterFirstPaint afterPaint([&] {
    if (qtTexts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QApplication::installTranslator(&qtTexts);
    }
    OpenNamedCatchLog(*windows.catchLog, named);
    if (afterFirstPaint) afterFirstPaint();
  });
  windows.catchLog->installEventFilter(&afterPaint);
  launch.EndWhenShown(*windows.catchLog);
  windows.catchLog->show();
  // The desktop session's end asks what a close of the main window asks, for as long as the
  // window lives.
  TfrmTarnwick* catchLog = windows.catchLog.get();
  QObject::connect(&application, &QGuiApplication::commitDataRequest, catchLog,
                   [catchLog](QSessionManager& manager) {
                     failure_boundary::Guarded([&] {
                       if (!SessionMayEnd(*catchLog, [&] { return manager.allowsInteraction(); })) {
                         manager.cancel();
                       }
                     });
                   });
  // An allowed close of the main window ends the loop, whatever other window is open.
  if (!stopSignals.Stopped()) application.exec();
  stopSignals.EndBegun();
  return CloseDown(std::move(windows), !stopSignals.Stopped());
}
