#include "bench/ColdOpen.h"

#include <sys/resource.h>

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "bench/ChildRun.h"
#include "bench/ClosedStore.h"
#include "bench/PugiReference.h"

namespace bench {

double ColdOpenSeconds(std::string_view argument, const std::string& path) {
  return std::stod(RunSelf(argument, path));
}

namespace {

// Seconds of processor time this process has used, its own and the system's for it.
double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The processor time `timed` takes: on a busy machine the waits for a processor, which have
// nothing to do with either reader, weigh on a fresh process's wall-clock time the most.
template <typename Timed>
double ProcessorTimeOf(Timed&& timed) {
  const double start = ProcessorSeconds();
  timed();
  return ProcessorSeconds() - start;
}

}  // namespace

int PrintColdOpen(std::string_view argument, const std::string& path) {
  double seconds = 0;
  if (argument == kColdOpenOursArgument) {
    ClosedStore store(path);
    seconds = ProcessorTimeOf([&] { store->Open(); });
    if (store->EntryCount() == 0) throw std::runtime_error("no entry in " + path);
  } else {
    std::optional<PugiCatchLog> log;
    PugiCatchLog::RowWalk walk;
    seconds = ProcessorTimeOf([&] {
      log.emplace(path);
      walk = log->WalkRows();
    });
    if (walk.rows == 0) throw std::runtime_error("no row in " + path);
  }
  std::printf("%.9f\n", seconds);
  return 0;
}

}  // namespace bench
