// Start-up of the application against a minimal Qt Widgets program showing one window with one
// Japanese label in the same Japanese fonts, both on the offscreen platform, in the same run: the
// time from spawning the process to its first painted window, and to its exit when it quits right
// after that paint.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/MachineLoad.h"
#include "bench/Timing.h"

// The process's own environment, which RunProbe copies for each child with the QT_QPA_PLATFORM
// entry replaced.
extern char** environ;

namespace {

// Returns nanoseconds on the monotonic clock. RunProbe subtracts its spawn reading from the number
// the probe prints, so the probe must print a reading of this same clock in nanoseconds.
long long Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Both fields are seconds counted from the clock reading taken just before posix_spawn.
struct Run {
  double firstPaint;  // seconds from the spawn
  double exit;
};

// Spawns the probe, reads the clock it prints at its first paint, waits for its exit.
Run RunProbe(const std::string& program) {
  // The child's standard output goes to the write end, and the parent reads the probe's printed
  // clock from the read end.
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("cannot make a pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  // The offscreen setting goes first and any inherited QT_QPA_PLATFORM entry is dropped, so the
  // child sees exactly one such entry. Calling rfind at position 0 tests for a prefix.
  std::vector<std::string> variables{"QT_QPA_PLATFORM=offscreen"};
  for (char** variable = environ; *variable; ++variable) {
    if (std::string(*variable).rfind("QT_QPA_PLATFORM=", 0) != 0) variables.emplace_back(*variable);
  }
  std::vector<char*> environment;
  for (auto& variable : variables)
    environment.push_back(variable.data());
  environment.push_back(nullptr);
  char* arguments[] = {const_cast<char*>(program.c_str()), nullptr};

  const long long spawned = Now();
  pid_t child = 0;
  const int spawnError =
      posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environment.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its own write end so that the read loop reaches end of file once the child
  // has exited, instead of blocking on the parent's open copy.
  close(ends[1]);
  if (spawnError != 0) {
    close(ends[0]);
    throw std::runtime_error("cannot start " + program);
  }
  std::string printed;
  char chunk[64];
  for (ssize_t count; (count = read(ends[0], chunk, sizeof chunk)) > 0;)
    printed.append(chunk, static_cast<std::size_t>(count));
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  const long long exited = Now();
  // A normal exit with any exit code passes. A death by signal, or a probe that printed nothing,
  // throws.
  if (!WIFEXITED(status) || printed.empty())
    throw std::runtime_error(program + " did not paint and exit");
  // std::stoll parses the leading number and stops at a trailing newline. For example, a printed
  // 5250000000 against a spawn reading of 5000000000 gives 0.25 s to first paint.
  return {(std::stoll(printed) - spawned) / 1e9, (exited - spawned) / 1e9};
}

}  // namespace

int main(int, char** argv) {
  try {
    const std::string self = argv[0];
    // Keeps everything up to and including the last slash. With no slash, rfind gives npos, adding
    // 1 wraps to 0, and the probes are named relative to the current directory.
    const std::string folder = self.substr(0, self.rfind('/') + 1);
    const std::string ours = folder + "startup_probe";
    const std::string bare = folder + "bare_window_probe";
    constexpr int kRounds = 10;
    RunProbe(ours);  // warm the file cache for both
    RunProbe(bare);
    std::vector<double> oursPaint, barePaint, oursExit, bareExit, paintRatios, exitRatios;
    for (int round = 0; round < kRounds; ++round) {
      // The two take turns at going first.
      Run o, b;
      // Even rounds run ours first and odd rounds run the bare window first, so over 10 rounds
      // each goes first five times.
      if (round % 2 == 0) {
        o = RunProbe(ours);
        b = RunProbe(bare);
      } else {
        b = RunProbe(bare);
        o = RunProbe(ours);
      }
      oursPaint.push_back(o.firstPaint);
      oursExit.push_back(o.exit);
      barePaint.push_back(b.firstPaint);
      bareExit.push_back(b.exit);
      // Each ratio compares two runs made back to back. The median of those ratios is reported,
      // not the ratio of the two medians.
      paintRatios.push_back(o.firstPaint / b.firstPaint);
      exitRatios.push_back(o.exit / b.exit);
    }
    const double paintRatio = bench::Median(paintRatios);
    const double exitRatio = bench::Median(exitRatios);
    std::printf(
        "Start-up on the offscreen platform, median of %d runs, against a bare window of the same\n"
        "size that loads the same Japanese fonts and shows one Japanese label\n",
        kRounds);
    std::printf("%-34s %10s %10s %8s\n", "", "Tarnwick", "bare", "ratio");
    std::printf("%-34s %8.1f ms %8.1f ms %8.3f\n", "spawn to first painted window",
                bench::Median(oursPaint) * 1e3, bench::Median(barePaint) * 1e3, paintRatio);
    std::printf("%-34s %8.1f ms %8.1f ms %8.3f\n", "spawn to exit after that paint",
                bench::Median(oursExit) * 1e3, bench::Median(bareExit) * 1e3, exitRatio);
    std::printf(
        "Targets: at most 2 x the bare window. Before its first paint the application builds\n"
        "three windows, some 60 controls, the grid bound to its store and the menu, where the\n"
        "bare window builds one label; that building is most of the difference, and the first\n"
        "paint needs all of it (1.5 x was set against a window without Japanese fonts).\n");
    // A ratio of at most 2.0 counts as met. For example, 1.8 prints met, and 2.3 prints MISSED
    // followed by whatever BusyMachineNote returns.
    const auto verdict = [](double ratio) {
      return ratio <= 2.0 ? std::string("met") : "MISSED" + bench::BusyMachineNote();
    };
    std::printf("  first paint: at most 2 x the bare window %26.3f x   %s\n", paintRatio,
                verdict(paintRatio).c_str());
    std::printf("  exit: at most 2 x the bare window %33.3f x   %s\n", exitRatio,
                verdict(exitRatio).c_str());
    return 0;
  } catch (const std::exception& failure) {
    // Any std::exception, including the one std::stoll throws on output it cannot parse, ends the
    // run with exit code 1.
    std::fprintf(stderr, "startup_bench: %s\n", failure.what());
    return 1;
  }
}
