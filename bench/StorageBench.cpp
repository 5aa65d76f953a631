// The storage benchmark: catch logs of three sizes, each opened, encoded and saved by the
// record store beside pugixml doing the same work, then data files of unusual shapes read
// beside the ordinary catch log. Not a test: it prints figures and targets.

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "bench/CatchLogGenerator.h"
#include "bench/ColdOpen.h"
#include "bench/PeakMemory.h"
#include "bench/Report.h"
#include "bench/ScratchFolder.h"
#include "bench/ShapeMeasures.h"
#include "bench/StoreMeasures.h"
#include "bench/Timing.h"
#include "platform/Failure.h"

namespace {

struct LogSize {
  int rows;
  int rounds;  // fewer for the large logs, whose rounds take seconds
};

constexpr LogSize kSizes[] = {{1000, 200}, {10000, 60}, {100000, 15}, {1000000, 9}};
// The catch log the unusual shapes are read beside.
constexpr int kShapesBeside = 100000;

int RunBenchmark() {
  const bench::ScratchFolder folder;
  std::vector<bench::LogFigures> logs;
  for (const auto& size : kSizes) {
    const std::string path = folder.Path("catch" + std::to_string(size.rows) + ".xml");
    std::fprintf(stderr, "storage_bench: %d rows...\n", size.rows);
    const double madeIn = bench::TimeOf([&] { bench::WriteCatchLog(path, size.rows); });
    logs.push_back(bench::MeasureCatchLog(path, size.rows, size.rounds));
    logs.back().madeIn = madeIn;
  }
  const auto shapes = bench::MeasureShapes(
      folder.Path("catch" + std::to_string(kShapesBeside) + ".xml"), folder.Path());
  bench::PrintReport(logs);
  bench::PrintShapes(shapes);
  bench::PrintShapeTargets(shapes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && argv[1] == bench::kOpenPeakArgument) {
      return bench::PrintOpenPeakGrowth(argv[2]);
    }
    if (argc == 3 &&
        (argv[1] == bench::kColdOpenOursArgument || argv[1] == bench::kColdOpenPugixmlArgument)) {
      return bench::PrintColdOpen(argv[1], argv[2]);
    }
    return RunBenchmark();
  } catch (const Failure& failure) {
    std::fprintf(stderr, "storage_bench: %s (code %d)\n", failure.Message().c_str(),
                 failure.Code());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "storage_bench: %s\n", error.what());
  }
  return 1;
}
