/*
 * Measures a picture's first display, each in a fresh process so that nothing from earlier runs is
 * counted. The parent side runs this program again with kFirstDisplayArgument, reads the four
 * figures the child prints, and combines several runs. The child side shows a PictureControl,
 * shows a warm-up picture, resets the peak counter, then times the real load and repaint while
 * reading VmRSS and VmHWM around them.
 */
#include "bench/PictureMeasures.h"

#include <QApplication>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "bench/ChildRun.h"
#include "bench/Timing.h"
#include "pictures/PictureControl.h"
#include "platform/Failure.h"

namespace bench {
namespace {

// Reads the child's four whitespace-separated figures in the order PrintFirstDisplay prints them;
// a missing or unparsable field throws, naming the picture.
FirstDisplay MeasureFreshFirstDisplay(const std::string& path) {
  FirstDisplay figures;
  std::istringstream fields(RunSelf(kFirstDisplayArgument, path));
  if (!(fields >> figures.seconds >> figures.cpuSeconds >> figures.peak >> figures.kept)) {
    throw std::runtime_error("the first display child failed on " + path);
  }
  return figures;
}

// User and system time of this process so far.
double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Joins whole seconds and microseconds: 2 s and 500000 µs give 2.5.
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

void WaitUntilExposed(QWidget& window) {
  while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

FirstDisplay MeasureFreshFirstDisplays(const std::string& path, int runs) {
  std::vector<double> times;
  std::vector<double> cpuTimes;
  FirstDisplay figures;
  for (int run = 0; run < runs; ++run) {
    const FirstDisplay one = MeasureFreshFirstDisplay(path);
    times.push_back(one.seconds);
    cpuTimes.push_back(one.cpuSeconds);
    // Memory keeps the largest figure of any run, while both times take the median of all runs.
    figures.peak = std::max(figures.peak, one.peak);
    figures.kept = std::max(figures.kept, one.kept);
  }
  figures.seconds = Median(times);
  figures.cpuSeconds = Median(cpuTimes);
  return figures;
}

std::string WarmUpPath(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  // Keeps the picture's extension, or uses .jpg when there is no dot: "a/p.png" gives
  // "a/p.png.warm-up.png".
  return path + ".warm-up" + (dot == std::string::npos ? ".jpg" : path.substr(dot));
}

int PrintFirstDisplay(const std::string& path) {
  PictureControl control;
  control.resize(512, 346);
  control.SetStretch(true);
  control.SetProportional(true);
  control.SetCenter(true);
  control.show();
  bench::WaitUntilExposed(control);
  control.Picture().LoadFromFile(WarmUpPath(path));
  // repaint paints at once, so the warm-up picture is drawn and then the cleared control is drawn
  // before the baseline is read.
  control.repaint();
  control.Picture().Clear();
  control.repaint();
  // Starts the peak afresh from the memory resident now.
  std::ofstream("/proc/self/clear_refs") << "5";
  const std::size_t before = StatusBytes("VmRSS:");
  const double cpuBefore = ProcessorSeconds();
  // The timed span covers both the load and the repaint that paints the loaded picture.
  const double seconds = TimeOf([&] {
    try {
      control.Picture().LoadFromFile(path);
    } catch (const Failure&) {
      // A picture refused at its load: the time until the refusal counts.
    }
    control.repaint();
  });
  const double cpu = ProcessorSeconds() - cpuBefore;
  const std::size_t peak = StatusBytes("VmHWM:");
  const std::size_t after = StatusBytes("VmRSS:");
  // The order here must match the parse in MeasureFreshFirstDisplay: seconds, processor seconds,
  // peak rise, kept bytes.
  std::printf("%.6f %.6f %zu %zu\n", seconds, cpu, peak - before, after - before);
  return 0;
}

}  // namespace bench
