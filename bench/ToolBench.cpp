// The find and season benchmark: catch logs of 100,000 and 1,000,000 entries, each opened by
// the record store, then its searched texts folded once, each keystroke's find, and the
// season's summary timed beside that open. Not a test: it prints figures and targets.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bench/CatchLogGenerator.h"
#include "bench/MachineLoad.h"
#include "bench/ScratchFolder.h"
#include "bench/Timing.h"
#include "platform/Failure.h"
#include "platform/JapaneseLocale.h"
#include "platform/MessageText.h"
#include "storage/CatchFinder.h"
#include "storage/RecordStore.h"
#include "storage/SeasonSummary.h"

namespace {

// One log size: how many rounds each find is timed over, and the find target it is judged by.
struct LogSize {
  int rows;
  int rounds;
  double findTarget;  // seconds from a keystroke to its results
};

// The larger log gets fewer rounds and a looser target: 0.300 s against 0.050 s.
constexpr LogSize kSizes[] = {{100000, 21, 0.050}, {1000000, 7, 0.300}};
// Checked only for the 1,000,000-entry log.
constexpr double kSummaryTarget = 1.0;  // at 1,000,000 entries

// What a user types, keystroke by keystroke, and a few finds of other shapes.
struct Keystroke {
  const char* text;
  bool ranged;  // within one year rather than the whole log
};
// The first three entries extend one text a keystroke at a time. Entries marked ranged are
// searched within 2004 only.
const Keystroke kKeystrokes[] = {
    {"い", false},    {"いわ", false},   {"いわな", false}, {"ｲﾜﾅ 相模湖", false},
    {"IWANA", false}, {"ｚｚｚ", false}, {"", true},        {"ヤマメ", true},
};

int RunBenchmark() {
  const bench::ScratchFolder folder;
  for (const LogSize& size : kSizes) {
    const std::string path = folder.Path("catch" + std::to_string(size.rows) + ".xml");
    std::fprintf(stderr, "tools_bench: %d rows...\n", size.rows);
    bench::WriteCatchLog(path, size.rows);

    RecordStore store("cdsFish", StoredEmptyStructure());
    store.SetFileName(path);
    // Each timed round closes the store first, so that Open reads the file again.
    const double open = bench::RunRounds(3, [&] {
      store.Close();
      return bench::TimeOf([&] { store.Open(); });
    });
    // A new finder in each round, so every Follow folds the texts from scratch. The finder used
    // for the finds is made separately below.
    const double index = bench::RunRounds(3, [&] {
      CatchFinder fresh;
      return bench::TimeOf([&] { fresh.Follow(store); });
    });
    CatchFinder finder;
    finder.Follow(store);
    // The year used for ranged finds; the other finds pass an empty DayRange.
    const DayRange year{japanese_locale::ParseShortDate("2004/01/01"),
                        japanese_locale::ParseShortDate("2004/12/31")};
    std::printf("\n%d entries: open %.0f ms, folding the searched texts once %.0f ms\n", size.rows,
                open * 1000, index * 1000);
    std::printf("  %-22s %10s %12s\n", "find", "results", "median ms");
    double slowest = 0;
    for (const Keystroke& key : kKeystrokes) {
      // The find gets the converted text, while the printed label uses the source text.
      const std::string text = Cp932(key.text);
      std::size_t results = 0;
      const double find = bench::RunRounds(size.rounds, [&] {
        return bench::TimeOf([&] {
          const std::vector<int> rows = finder.Find(text, key.ranged ? year : DayRange{});
          results = rows.size();
          bench::KeepAlive(rows.data());
        });
      });
      // The target is judged on the slowest keystroke, not on a typical one.
      slowest = std::max(slowest, find);
      std::printf("  %-22s %10zu %12.1f\n",
                  (std::string(key.text) + (key.ranged ? " (2004)" : "")).c_str(), results,
                  find * 1000);
    }
    // The whole open store is summarised in each of three timed rounds, the same count as the
    // open.
    const double summary = bench::RunRounds(3, [&] {
      return bench::TimeOf([&] {
        const SeasonSummary summary = SummarizeSeason(store, {});
        bench::KeepAlive(&summary);
      });
    });
    std::printf("  season summary of the whole log: %.0f ms\n", summary * 1000);
    // The find target includes its bound, so 50.0 ms at 100,000 entries is met. The summary target
    // below is strict.
    const bool findMet = slowest <= size.findTarget;
    std::printf("  target: results within %.0f ms of a keystroke: slowest %.1f ms: %s\n",
                size.findTarget * 1000, slowest * 1000,
                findMet ? "met" : ("NOT MET" + bench::BusyMachineNote()).c_str());
    if (size.rows == 1000000) {
      const bool summaryMet = summary < kSummaryTarget;
      std::printf("  target: summary under %.0f ms: %s\n", kSummaryTarget * 1000,
                  summaryMet ? "met" : ("NOT MET" + bench::BusyMachineNote()).c_str());
    }
  }
  return 0;
}

}  // namespace

// A Failure is printed with its message and code, and any other std::exception with its text. Both
// end with exit code 1.
int main() {
  try {
    return RunBenchmark();
  } catch (const Failure& failure) {
    std::fprintf(stderr, "tools_bench: %s (code %d)\n", failure.Message().c_str(), failure.Code());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tools_bench: %s\n", error.what());
  }
  return 1;
}
