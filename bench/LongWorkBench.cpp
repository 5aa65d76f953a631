// Long work through the catch log window, offscreen, on a catch log of 100,000 entries: adding
// 100,000 entries as an import does (journalled), taking in a conflict copy that holds
// 100,000 entries more, and restoring a journal of 100,000 changes, each beside the store's
// own Open of the same log. Then, on a catch log of 1,000,000 entries, how long each long
// piece of work goes on once the run is asked to end (the stop request set while it runs).
// Not a test: it prints figures and targets.

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/CatchLogGenerator.h"
#include "bench/ClosedStore.h"
#include "bench/MachineLoad.h"
#include "bench/ScratchFolder.h"
#include "bench/Timing.h"
#include "catchlog/Utarnwick.h"
#include "controls/ByteLimitedEdit.h"
#include "controls/FailureBoundary.h"
#include "controls/JapaneseDesktop.h"
#include "platform/Failure.h"
#include "platform/MessageText.h"
#include "platform/StopRequest.h"
#include "storage/CatchFinder.h"
#include "storage/ConflictCopyTakeIn.h"
#include "storage/CrashJournal.h"
#include "storage/CsvImport.h"
#include "storage/CsvReader.h"
#include "storage/CsvWriter.h"
#include "storage/SeasonSummary.h"
#include "storage/StoreJournal.h"
#include "tests/support/JournalName.h"
#include "tools/UfindCatch.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 100000;
constexpr int kStopRows = 1000000;
constexpr double kTarget = 2.0;      // seconds, for each of the three at 100,000
constexpr double kStopTarget = 1.0;  // seconds from the request to the work's end

// Answers every message box with its first button (はい or OK), never the progress window.
class BoxAnswer {
 public:
  BoxAnswer() {
    QObject::connect(&poll_, &QTimer::timeout, [] {
      QWidget* box = QApplication::activeModalWidget();
      if (!box) return;
      for (QPushButton* button : box->findChildren<QPushButton*>()) {
        const QString text = button->text();
        if (text.startsWith(QStringLiteral("はい")) || text == QStringLiteral("OK")) {
          button->click();
          return;
        }
      }
    });
    poll_.start(2);
  }

 private:
  QTimer poll_;
};

std::vector<CatchLogAccess::EntryTexts> MadeUpEntries(int count) {
  std::vector<CatchLogAccess::EntryTexts> entries;
  entries.reserve(count);
  for (int i = 0; i < count; ++i) {
    entries.push_back({"2006/07/" + std::to_string(10 + i % 20), Cp932("晴れ"),
                       Cp932("ヤマメ") + std::to_string(i), std::to_string(15 + i % 30) + "cm",
                       Cp932("相模湖"), i % 7 == 0 ? Cp932("朝まずめ") : "", ""});
  }
  return entries;
}

struct Window {
  explicit Window(const bench::ScratchFolder& folder) {
    window.FormCreate();
    window.UseExecutableFolder(folder.Path() + "/");
    window.show();
  }
  TfrmTarnwick window;
};

double StoreOpen(const std::string& path) {
  return bench::RunRounds(3, [&] {
    bench::ClosedStore store(path);
    return bench::TimeOf([&] { store->Open(); });
  });
}

// The store's own Append, posted and accepted, of the same entries, with no journal and no grid.
double StoreAppend(const std::string& path, const std::vector<CatchLogAccess::EntryTexts>& rows) {
  static constexpr const char* kFields[] = {"Date",  "Weather", "Name",   "Size",
                                            "Place", "Memo",    "PicName"};
  bench::ClosedStore store(path);
  store->Open();
  const double seconds = bench::TimeOf([&] {
    for (const auto& texts : rows) {
      store->Append();
      for (std::size_t f = 0; f < texts.size(); ++f)
        store->SetFieldText(kFields[f], texts[f]);
      store->Post();
      store->AcceptAllChanges();
    }
  });
  store->SetFileName("");  // nothing is saved
  return seconds;
}

// Seconds of processor time this process has had: on a busy machine, what the work itself
// cost, apart from the turns others' work took.
double ProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Times `work` by the clock and by the processor.
struct Spent {
  double seconds = 0;
  double processor = 0;
};
Spent SpentOn(const std::function<void()>& work) {
  const double processor = ProcessorSeconds();
  const double seconds = bench::TimeOf(work);
  return {seconds, ProcessorSeconds() - processor};
}

void ReportLine(const char* what, Spent spent, double open) {
  const bool met = spent.seconds < kTarget;
  std::printf("  %-48s %6.0f ms (processor %4.0f ms), %4.1f x the store's Open; under %.0f s: %s\n",
              what, spent.seconds * 1e3, spent.processor * 1e3, spent.seconds / open, kTarget,
              met ? "met" : ("NOT MET" + bench::BusyMachineNote()).c_str());
}

void MeasureAdding(const bench::ScratchFolder& folder) {
  const std::string name = "log.xml";
  const std::string path = folder.Path("XmlData/" + name);
  const std::string original = folder.Path("original.xml");
  bench::WriteCatchLog(path, kRows);
  fs::copy_file(path, original);
  const double open = StoreOpen(path);
  const auto entries = MadeUpEntries(kRows);
  const double append = StoreAppend(path, entries);
  std::printf("\nA catch log of %d entries: the store's Open %.0f ms\n", kRows, open * 1e3);
  std::printf("  %-48s %8.0f ms\n", "the store's own Append of 100,000 entries", append * 1e3);

  // Adding, as an import does; the journal it leaves is the one restored below.
  const std::string journal = folder.Path("XmlData/" + OwnJournalName(name));
  const std::string keptJournal = folder.Path("journal");
  {
    Window shell(folder);
    shell.window.OpenDataFileAt(path);
    std::size_t added = 0;
    const Spent seconds = SpentOn([&] { added = shell.window.AddEntries(entries); });
    if (added != entries.size()) std::fprintf(stderr, "long_work_bench: not every entry added\n");
    ReportLine("adding 100,000 entries, journalled", seconds, open);
    fs::copy_file(journal, keptJournal);
    shell.window.cdsFish.Close();  // saves: the log now holds both
  }
  // The saved log of twice the entries becomes a conflict copy of the first.
  const std::string copy = folder.Path("XmlData/log.sync-conflict-20261213-151550-XKJZOSK.xml");
  fs::rename(path, copy);
  fs::copy_file(original, path);
  {
    Window shell(folder);
    BoxAnswer answer;
    const Spent seconds = SpentOn([&] { shell.window.OpenDataFileAt(path); });
    if (shell.window.cdsFish.EntryCount() != 2 * kRows)
      std::fprintf(stderr, "long_work_bench: the copy was not taken in\n");
    ReportLine("open, taking in a copy of 100,000 more entries", seconds, open);
    shell.window.cdsFish.SetFileName("");  // nothing is saved
    shell.window.cdsFish.Close();
  }
  // The journal of the adding, found beside the log as it was opened.
  fs::remove(journal);
  fs::copy_file(keptJournal, journal);
  {
    Window shell(folder);
    BoxAnswer answer;
    const Spent seconds = SpentOn([&] { shell.window.OpenDataFileAt(path); });
    if (shell.window.cdsFish.EntryCount() != 2 * kRows)
      std::fprintf(stderr, "long_work_bench: the journal was not restored\n");
    ReportLine("open, restoring a journal of 100,000 changes", seconds, open);
  }
}

// Runs `work` with the stop request set `after` into it; gives the seconds from the request to
// the work's end, or a negative number when the work ended before the request.
double AfterRequest(const std::function<void()>& work, std::chrono::milliseconds after) {
  stop_request::Clear();
  std::chrono::steady_clock::time_point requested{};
  std::atomic<bool> done{false};
  std::thread requester([&] {
    const auto until = std::chrono::steady_clock::now() + after;
    while (!done.load() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (done.load()) return;
    requested = std::chrono::steady_clock::now();
    stop_request::Set();
  });
  std::exception_ptr failure;
  try {
    work();
  } catch (const AbortFailure&) {
  } catch (...) {
    failure = std::current_exception();
  }
  const auto ended = std::chrono::steady_clock::now();
  done.store(true);
  requester.join();
  if (failure) std::rethrow_exception(failure);
  const bool wasRequested = stop_request::Requested();
  stop_request::Clear();
  if (!wasRequested) return -1;
  return std::chrono::duration<double>(ended - requested).count();
}

void StopLine(const char* what, double seconds) {
  if (seconds < 0) {
    std::printf("  %-44s ended before the request\n", what);
    return;
  }
  std::printf("  %-44s %8.1f ms  (target under %.0f ms: %s)\n", what, seconds * 1e3,
              kStopTarget * 1e3, seconds < kStopTarget ? "met" : "NOT MET");
}

// The open catch log as the find window sees it.
class OpenLog : public CatchLogAccess {
 public:
  explicit OpenLog(const RecordStore& store) : store_(store) {}
  const RecordStore& CatchLog() const override { return store_; }
  void ShowEntry(int) override {}
  std::size_t AddEntries(const std::vector<EntryTexts>&) override { return 0; }
  std::string PictureFolder() const override { return {}; }

 private:
  const RecordStore& store_;
};

// The find window's first 検索 on the log: until it shows ready for keys, until a key typed
// then is taken, and until the results hold every entry.
void MeasureFindWindow(const RecordStore& store) {
  OpenLog log(store);
  TfrmFindCatch window(log);
  QElapsedTimer clock;
  clock.start();
  window.Present();
  QApplication::processEvents();
  const double shown = clock.nsecsElapsed() / 1e9;
  clock.restart();
  window.edtFindText->SetText(Cp932("ヤマメ"));
  const double keyTaken = clock.nsecsElapsed() / 1e9;
  while (!window.lblCount->text().endsWith(QStringLiteral(" 件")) ||
         window.lblCount->text().contains(QStringLiteral("検索しました"))) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  const double results = clock.nsecsElapsed() / 1e9 + keyTaken;
  std::printf("The find window's first 検索 on %d entries:\n", store.EntryCount());
  std::printf("  shown, ready for keys %.1f ms; a key taken %.1f ms (target 100 ms: %s);\n",
              shown * 1e3, keyTaken * 1e3, shown < 0.1 && keyTaken < 0.1 ? "met" : "NOT MET");
  std::printf("  every entry searched %.0f ms after the key\n", results * 1e3);
}

void MeasureStops(const bench::ScratchFolder& folder) {
  const std::string path = folder.Path("XmlData/million.xml");
  bench::WriteCatchLog(path, kStopRows);
  const double open = StoreOpen(path);
  std::printf("\nA catch log of %d entries: the store's Open %.0f ms\n", kStopRows, open * 1e3);
  std::printf("From the stop request, set 100 ms into the work, to the work's end:\n");
  const auto early = std::chrono::milliseconds(100);
  {
    bench::ClosedStore store(path);
    StopLine("open", AfterRequest([&] { store->Open(); }, early));
  }
  // The conflict copy compared is the same log under another name: the open one is held.
  const std::string copy = folder.Path("XmlData/million-copy.xml");
  fs::copy_file(path, copy);
  bench::ClosedStore store(path);
  store->Open();
  StopLine("CSV export (making the text)", AfterRequest(
                                               [&] {
                                                 const auto text =
                                                     csv::MakeCsv(*store, csv::Encoding::Utf8);
                                                 bench::KeepAlive(&text);
                                               },
                                               early));
  const std::string csvPath = folder.Path("million.csv");
  csv::WriteCsvFile(csvPath, csv::MakeCsv(*store, csv::Encoding::Utf8).bytes);
  StopLine("CSV import, reading", AfterRequest(
                                      [&] {
                                        const auto table = csv::ReadCsvFile(csvPath);
                                        bench::KeepAlive(&table);
                                      },
                                      early));
  const csv::CsvTable table = csv::ReadCsvFile(csvPath);
  StopLine("CSV import, checking", AfterRequest(
                                       [&] {
                                         const auto plan = csv::CheckImport(table, *store);
                                         bench::KeepAlive(&plan);
                                       },
                                       early));
  StopLine("conflict copy, comparing", AfterRequest(
                                           [&] {
                                             const auto missing = EntriesMissingFrom(*store, copy);
                                             bench::KeepAlive(&missing);
                                           },
                                           std::chrono::milliseconds(500)));
  StopLine("season summary", AfterRequest(
                                 [&] {
                                   const auto summary = SummarizeSeason(*store, {});
                                   bench::KeepAlive(&summary);
                                 },
                                 early));
  StopLine("find index, all at once", AfterRequest(
                                          [&] {
                                            CatchFinder finder;
                                            finder.Follow(*store);
                                          },
                                          early));
  MeasureFindWindow(*store);
  store->SetFileName("");  // nothing is saved
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  SetUpJapaneseDesktop();
  const bench::ScratchFolder folder;
  mkdir(folder.Path("XmlData").c_str(), 0755);
  mkdir(folder.Path("PicData").c_str(), 0755);
  try {
    MeasureAdding(folder);
    MeasureStops(folder);
  } catch (const Failure& failure) {
    std::fprintf(stderr, "long_work_bench: %s (code %d)\n", failure.Message().c_str(),
                 failure.Code());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "long_work_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
