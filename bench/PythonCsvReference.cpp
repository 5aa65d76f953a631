/*
 * Runs Python's csv module as an external reference writer. Each call writes the script into the
 * scratch folder and runs it with popen. It then reads back the single number the script prints,
 * the seconds of writing alone.
 */
#include "bench/PythonCsvReference.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace bench {
namespace {

// Reads all rows before starting the clock, then times the write to a temporary file with CRLF
// line ends, the fsync, the rename over the target and the folder's fsync.
constexpr const char* kScript = R"(import csv, os, sys, time
source, target, encoding = sys.argv[1:4]
with open(source, encoding=encoding, newline='') as f:
    rows = list(csv.reader(f))
temporary = target + '.writing'
start = time.perf_counter()
with open(temporary, 'w', encoding=encoding, newline='') as f:
    csv.writer(f, lineterminator='\r\n').writerows(rows)
    f.flush()
    os.fsync(f.fileno())
os.rename(temporary, target)
folder = os.open(os.path.dirname(target), os.O_RDONLY)
os.fsync(folder)
os.close(folder)
print(time.perf_counter() - start)
)";

}  // namespace

bool HavePython() {
  // Zero only when python3 started and exited with status 0.
  return std::system("python3 -c pass >/dev/null 2>&1") == 0;
}

std::optional<double> PythonCsvWrite(const std::string& folder, const std::string& source,
                                     const std::string& target, const std::string& encoding) {
  // The scratch folder's paths are plain ASCII without quotes.
  const std::string script = folder + "/csv_reference.py";
  std::ofstream(script) << kScript;
  const std::string command =
      "python3 '" + script + "' '" + source + "' '" + target + "' '" + encoding + "'";
  FILE* output = popen(command.c_str(), "r");
  if (!output) return std::nullopt;
  double seconds = 0;
  const bool read = std::fscanf(output, "%lf", &seconds) == 1;
  // pclose runs even when no number was read, so the child is waited for; either a failed exit or
  // a missing number gives nullopt.
  if (pclose(output) != 0 || !read) return std::nullopt;
  return seconds;
}

bool SameBytes(const std::string& a, const std::string& b) {
  const auto whole = [](const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  return whole(a) == whole(b);
}

}  // namespace bench
