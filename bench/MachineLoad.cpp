/*
 * Reports the machine's one-minute load average, but only when it exceeds the processor count.
 */
#include "bench/MachineLoad.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <thread>

namespace bench {

std::string BusyMachineNote() {
  double load = 0;
  // An unreadable file leaves load at 0, so the note stays empty.
  std::ifstream("/proc/loadavg") >> load;
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  if (load <= processors) return {};
  char note[160];
  std::snprintf(note, sizeof note,
                " (a busy machine: load average %.1f on %u processors; rerun on a quiet one)", load,
                processors);
  return note;
}

}  // namespace bench
