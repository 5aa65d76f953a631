#include "bench/PeakMemory.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bench/ChildRun.h"
#include "bench/ClosedStore.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"

namespace bench {

PeakGrowth OpenPeakGrowth(const std::string& path) {
  std::istringstream figures(RunSelf(kOpenPeakArgument, path));
  PeakGrowth growth;
  if (!(figures >> growth.data >> growth.code)) throw std::runtime_error("no peak figures");
  return growth;
}

int PrintOpenPeakGrowth(const std::string& path) {
  ClosedStore store(path);
  // The code page converter is loaded once per process, not per store: load it beforehand.
  if (!files::FileExists(path)) throw std::runtime_error("no file " + path);
  const std::size_t before = StatusBytes("VmRSS:");
  const std::size_t codeBefore = StatusBytes("RssFile:");
  try {
    store->Open();
  } catch (const Failure&) {
    // A file refused: what the refusal took is measured all the same.
  }
  const std::size_t peak = StatusBytes("VmHWM:");
  // The store reads files and maps none: every file-backed page added is the program's own,
  // and none of them is given back before the peak is read.
  const std::size_t code = StatusBytes("RssFile:") - codeBefore;
  std::printf("%zu %zu\n", peak - before - code, code);
  return 0;
}

}  // namespace bench
