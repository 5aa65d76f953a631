#include <cstddef>
#include <cstdint>

#include "fuzz/PictureFuzzing.h"
#include "pictures/JpegDecoder.h"
#include "pictures/JpegPicture.h"

namespace {

// The reader refuses a few bytes that claim a huge picture; what it takes beyond this size
// holds data enough to keep a busy machine decoding honestly for a good part of the timeout,
// and would only slow the search down and hide the inputs that are slow for another reason.
// The memory cap for larger ones is met by the tests, their time by the picture benchmark.
constexpr long long kMostPixels = 1 << 22;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  picture_fuzzing::StartApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A list of photos' thumbnail, decoded scaled down.
  DecodeJpegPreview(picture_fuzzing::Bytes(data, size), 64);
  picture_fuzzing::LoadAndDraw([&]() -> std::unique_ptr<LoadedPicture> {
    auto picture = std::make_unique<JpegPicture>(ByteBuffer(picture_fuzzing::Bytes(data, size)));
    const QSize stated = picture->Size();
    if (static_cast<long long>(stated.width()) * stated.height() > kMostPixels) {
      return std::make_unique<JpegPicture>(ByteBuffer());
    }
    return picture;
  });
  return 0;
}
