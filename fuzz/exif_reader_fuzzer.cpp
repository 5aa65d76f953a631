#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "pictures/ExifReader.h"

namespace {

// What the reader gives must lie within the bytes it was given and be one of the eight turns.
void Check(const ExifFacts& facts, std::size_t size) {
  if (facts.orientation < 1 || facts.orientation > 8) std::abort();
  if (facts.thumbnail &&
      (facts.thumbnail->first > size || facts.thumbnail->second > size - facts.thumbnail->first)) {
    std::abort();
  }
  if (facts.takenAt && facts.takenAt->size() != 19) std::abort();
  if (facts.takenAtOffset && facts.takenAtOffset->size() != 6) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  Check(ReadJpegExif(bytes), size);
  Check(ReadTiffExif(bytes), size);
  return 0;
}
