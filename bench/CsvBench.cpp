// The CSV benchmark: a catch log of a million entries opened by the record store, then
// exported in both encodings and the export read back and judged for import, against an empty
// catch log and against the log itself (every row then already held). Not a test: it prints
// figures and targets.

#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/CatchLogGenerator.h"
#include "bench/MachineLoad.h"
#include "bench/PythonCsvReference.h"
#include "bench/ScratchFolder.h"
#include "bench/Timing.h"
#include "platform/Failure.h"
#include "storage/CsvImport.h"
#include "storage/CsvReader.h"
#include "storage/CsvWriter.h"
#include "storage/RecordStore.h"

namespace {

// Used both for the generated log and for the printed headings.
constexpr int kRows = 1000000;
// With three rounds the median is the middle value: walls of 1.2, 1.0 and 1.5 s give 1.2 s.
constexpr int kRounds = 3;
// Only the wall-clock time is held against this target, never the processor time.
constexpr double kExportTarget = 2.0;  // seconds for a million entries, written to disk
// The export's time over Python's csv module's writing the same file.
constexpr double kPythonRatioTarget = 0.5;

// Wall-clock seconds and the process's own processor seconds, which others' work on a busy
// machine does not stretch.
struct Times {
  double wall = 0;
  double processor = 0;
};

// Each round is timed twice: bench::TimeOf gives the wall time and std::clock, read around it, the
// processor time. The two medians are taken apart, so they may come from different rounds.
template <typename Timed>
Times MedianOf(Timed&& timed) {
  std::vector<double> walls, processors;
  for (int round = 0; round < kRounds; ++round) {
    const std::clock_t start = std::clock();
    walls.push_back(bench::TimeOf(timed));
    processors.push_back(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
  }
  return {bench::Median(walls), bench::Median(processors)};
}

// A target of 0, the default, prints no verdict. The busy-machine note is added only when the wall
// time misses the target.
void Print(const char* what, Times times, double target = 0) {
  std::printf("%-40s %7.3f s (processor %6.3f s)", what, times.wall, times.processor);
  if (target > 0) {
    std::printf("   target < %.1f s: %s%s", target, times.wall < target ? "met" : "NOT MET",
                times.wall < target ? "" : bench::BusyMachineNote().c_str());
  }
  std::printf("\n");
}

// Seconds until the reader answers input that is no catch log's CSV, whether it reads it or
// refuses it.
double AnswerTime(const std::string& bytes) {
  // A Failure counts as an answer, so reading and refusing are timed alike. Any other exception
  // leaves the benchmark.
  return bench::TimeOf([&] {
    try {
      const auto table = csv::ReadCsv(bytes);
      bench::KeepAlive(&table);
    } catch (const Failure&) {
    }
  });
}

void PrintHostileInputs(const bench::ScratchFolder& folder) {
  // 100u << 20 is 104,857,600 bytes.
  constexpr std::size_t kHundredMegabytes = 100u << 20;
  constexpr double kAnswerTarget = 1.0;
  // The UTF-8 byte order mark, then the first and sixth titles as a header line ending in CRLF.
  const std::string header = "\xEF\xBB\xBF" + csv::Titles()[0] + "," + csv::Titles()[5] + "\r\n";
  // A single row whose second value runs 100 MB with no line end.
  std::string line = header + "2005/06/12,";
  line.append(kHundredMegabytes, 'x');
  // The same row, but its value opens a quote that never closes.
  std::string quote = header + "2005/06/12,\"";
  quote.append(kHundredMegabytes, 'x');
  std::string binary(kHundredMegabytes, 'x');
  // The last of the 100 MB becomes a NUL byte.
  binary.back() = '\0';
  const std::string huge = folder.Path("huge.csv");
  // Made empty, then stretched to 1 << 30 = 1,073,741,824 bytes, so the reader meets a 1 GB file.
  std::ofstream(huge).close();
  std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);  // sparse: nothing is written
  const double hugeTime = bench::TimeOf([&] {
    try {
      csv::ReadCsvFile(huge);
    } catch (const Failure&) {
    }
  });
  std::printf("Input that is no catch log (target: answered within %.0f s)\n", kAnswerTarget);
  // The AnswerTime calls run while the list is built, in the order shown, before any line is
  // printed.
  for (const auto& [what, seconds] :
       {std::pair{"a line of 100 MB, read with its value cut", AnswerTime(line)},
        std::pair{"a quote open for 100 MB, refused", AnswerTime(quote)},
        std::pair{"100 MB ending in a NUL byte, refused", AnswerTime(binary)},
        std::pair{"a file of 1 GB, refused", hugeTime}}) {
    std::printf("%-40s %7.3f s   %s\n", what, seconds, seconds < kAnswerTarget ? "met" : "NOT MET");
  }
}

// The export beside Python's csv module writing the same file, in turns.
void PrintBesidePython(const bench::ScratchFolder& folder, const RecordStore& store,
                       csv::Encoding encoding, const std::string& exported) {
  // Picks the codec name handed to Python: utf-8-sig for UTF-8, cp932 otherwise.
  const bool utf8 = encoding == csv::Encoding::Utf8;
  const std::string ours = folder.Path("ours.csv");
  const std::string theirs = folder.Path("python.csv");
  bool failed = false;
  const bench::PairedTimes times = bench::RunPaired(
      kRounds,
      [&] {
        // Each round makes the text from the store again, so our time is making plus writing.
        return bench::TimeOf([&] { csv::WriteCsvFile(ours, csv::MakeCsv(store, encoding).bytes); });
      },
      [&] {
        const auto seconds =
            bench::PythonCsvWrite(folder.Path(), exported, theirs, utf8 ? "utf-8-sig" : "cp932");
        failed = failed || !seconds;
        // A failed Python run still yields 1 s so the rounds can go on. The failed flag then
        // suppresses every figure.
        return seconds.value_or(1);
      });
  if (failed) {
    std::printf("  Python's csv failed to write the file\n");
    return;
  }
  // Compares the files as the last rounds left them.
  const bool same = bench::SameBytes(ours, theirs);
  std::printf(
      "  beside Python's csv writing the %s file: ours %.3f s, Python %.3f s, "
      "ratio %.2f   target <= %.2f: %s%s\n",
      same ? "byte-identical" : "DIFFERENT", times.ours, times.reference, times.ratio,
      kPythonRatioTarget, times.ratio <= kPythonRatioTarget ? "met" : "NOT MET",
      times.ratio <= kPythonRatioTarget ? "" : bench::BusyMachineNote().c_str());
}

int RunBenchmark() {
  const bench::ScratchFolder folder;
  const std::string logPath = folder.Path("catch.xml");
  std::fprintf(stderr, "csv_bench: %d rows...\n", kRows);
  bench::WriteCatchLog(logPath, kRows);

  // Each round closes the store before opening it, so every Open reads the file anew.
  RecordStore store("cdsFish", StoredEmptyStructure());
  store.SetFileName(logPath);
  const Times open = MedianOf([&] {
    store.Close();
    store.Open();
  });
  // This store never gets a file name, so against it every row counts as new.
  RecordStore empty("cdsFish", StoredEmptyStructure());
  const bool havePython = bench::HavePython();

  std::printf("CSV of a catch log of %d entries (median of %d rounds)\n", kRows, kRounds);
  if (!havePython) std::printf("  (no python3: the export is not compared with Python's csv)\n");
  Print("record store Open of the log", open);
  for (const auto encoding : {csv::Encoding::Utf8, csv::Encoding::ShiftJis}) {
    const bool utf8 = encoding == csv::Encoding::Utf8;
    const std::string csvPath = folder.Path(utf8 ? "utf8.csv" : "sjis.csv");
    std::size_t bytes = 0;
    // The size is overwritten each round; the last round's size is printed.
    const Times exported = MedianOf([&] {
      const auto text = csv::MakeCsv(store, encoding);
      bytes = text.bytes.size();
      csv::WriteCsvFile(csvPath, text.bytes);
    });
    Print(utf8 ? "export, UTF-8, written safely" : "export, Shift-JIS, written safely", exported,
          kExportTarget);
    if (havePython) PrintBesidePython(folder, store, encoding, csvPath);
    const Times read = MedianOf([&] {
      const auto whole = csv::ReadCsvFile(csvPath);
      bench::KeepAlive(&whole);
    });
    Print(utf8 ? "import read, UTF-8" : "import read, Shift-JIS", read);
    // Read once, outside the timing, so every check round judges the same table.
    const csv::CsvTable table = csv::ReadCsvFile(csvPath);
    const Times intoEmpty = MedianOf([&] {
      const auto judged = csv::CheckImport(table, empty);
      bench::KeepAlive(&judged);
    });
    Print("import check against an empty log", intoEmpty);
    csv::ImportPlan plan;
    // The plan from the last round gives the duplicate and problem counts below.
    const Times intoItself = MedianOf([&] { plan = csv::CheckImport(table, store); });
    Print("import check against the log itself", intoItself);
    // Shifting by 20 gives whole megabytes, rounded down: 157,286,400 bytes print as 150.
    std::printf("  %zu MB; of %zu rows %d already held, %d with a problem\n", bytes >> 20,
                table.records.size(), plan.duplicates, plan.problems);
  }
  PrintHostileInputs(folder);
  return 0;
}

}  // namespace

int main() {
  // A Failure is reported with its Message, any other standard exception with what(); either way
  // the exit status is 1.
  try {
    return RunBenchmark();
  } catch (const Failure& failure) {
    std::fprintf(stderr, "csv_bench: %s\n", failure.Message().c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "csv_bench: %s\n", error.what());
  }
  return 1;
}
