/*
 * Gives pugixml as the reference reader for catch logs. Load reads the whole file into one owned
 * buffer and parses it in place, so the tree's strings point into that buffer. Reset frees the
 * tree so that Reload's parse can be timed without the destruction. WalkRows and Save then read
 * the loaded tree.
 */
#include "bench/PugiReference.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/PosixFile.h"

namespace bench {
namespace {

std::runtime_error ReadError(const std::string& path) {
  return std::runtime_error("pugixml reference: cannot read " + path);
}

// Adapts pugixml's writer interface by appending each chunk to a caller's string, which must
// outlive the writer.
class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, std::size_t size) override {
    out_.append(static_cast<const char*>(data), size);
  }

 private:
  std::string& out_;
};

}  // namespace

PugiCatchLog::PugiCatchLog(const std::string& path) : path_(path) {
  Load();
}

void PugiCatchLog::Reset() {
  document_.reset();
}

void PugiCatchLog::Reload() {
  Load();
}

void PugiCatchLog::Load() {
  const files::posix::UniqueFd file(open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status;
  if (!file.IsOpen() || fstat(file.Get(), &status) != 0) throw ReadError(path_);
  const auto size = static_cast<std::size_t>(status.st_size);
  // The buffer grows only when the file is larger than any read before, so reloading the same file
  // allocates nothing.
  if (size > capacity_) {
    buffer_ = std::make_unique_for_overwrite<char[]>(size);
    capacity_ = size;
  }
  for (std::size_t used = 0; used < size;) {
    const ssize_t count = read(file.Get(), buffer_.get() + used, size - used);
    // A read of zero bytes before `size` means the file shrank after fstat, which counts as a read
    // failure.
    if (count == 0) throw ReadError(path_);
    if (count < 0) {
      if (errno == EINTR) continue;
      throw ReadError(path_);
    }
    used += static_cast<std::size_t>(count);
  }
  const auto result =
      document_.load_buffer_inplace(buffer_.get(), size, pugi::parse_minimal | pugi::parse_escapes);
  if (!result) throw std::runtime_error("pugixml reference: " + std::string(result.description()));
}

PugiCatchLog::RowWalk PugiCatchLog::WalkRows() const {
  RowWalk walk;
  // pugixml yields empty nodes for missing elements, so a file without DATAPACKET/ROWDATA walks
  // zero rows.
  for (const auto row : document_.child("DATAPACKET").child("ROWDATA").children("ROW")) {
    ++walk.rows;
    for (const auto attribute : row.attributes())
      walk.valueBytes += std::strlen(attribute.value());
  }
  return walk;
}

void PugiCatchLog::Save(std::string& out) const {
  StringWriter writer(out);
  // With an empty indent and format_raw, no whitespace is added between nodes.
  document_.save(writer, "", pugi::format_raw);
}

}  // namespace bench
