#include <cstddef>
#include <cstdint>

#include "fuzz/PictureFuzzing.h"
#include "pictures/HeifDecoder.h"
#include "pictures/PixelsPicture.h"

namespace {

// Larger honest pictures would only keep a busy machine decoding for a good part of the
// timeout; the time and memory of the largest are met by the picture benchmark.
constexpr std::int64_t kMostPixels = 1 << 22;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  picture_fuzzing::StartApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // What a list of photos reads of the file: its Exif facts and its own thumbnail.
  ReadHeifPreview(picture_fuzzing::Bytes(data, size));
  picture_fuzzing::LoadAndDraw([&]() -> std::unique_ptr<LoadedPicture> {
    return std::make_unique<PixelsPicture>(
        DecodeHeif(ByteBuffer(picture_fuzzing::Bytes(data, size)), "fuzz.heic", kMostPixels));
  });
  return 0;
}
