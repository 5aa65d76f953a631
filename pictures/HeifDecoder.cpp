#include "pictures/HeifDecoder.h"

#include <libheif/heif.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/StopSignals.h"

#include "pictures/PhotoDecoding.h"

namespace {

// No side of a photo comes near this; libheif refuses larger ones while it reads the file.
constexpr int kLongestSide = 16384;

// A decoding costs about its pixels, whatever the coded data: a file of one colour and a few
// kilobytes may claim 50 megapixels and keep the library busy for seconds. Up to a full phone
// photo any claim is taken; beyond, a file must hold a byte for every 16 pixels, which real
// photos do several times over (a 48-megapixel phone photo takes 5 MB and more) and which
// keeps a file of 1 MB under a second.
constexpr std::int64_t kPixelsAlwaysTaken = 16'000'000;
constexpr std::int64_t kPixelsPerByteAtMost = 16;

struct ContextFree {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsFree {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

using Image = std::unique_ptr<heif_image, ImageRelease>;

// Turns the decoded RGBA bytes into Qt's 32-bit RGB in place and lets the image own them.
QImage InPlace(Image decoded, int width, int height) {
  int stride = 0;
  uchar* const plane = heif_image_get_plane(decoded.get(), heif_channel_interleaved, &stride);
  if (plane == nullptr || stride < width * 4 || stride % 4 != 0 ||
      reinterpret_cast<std::uintptr_t>(plane) % alignof(QRgb) != 0) {
    return {};
  }
  for (int y = 0; y < height; ++y) {
    uchar* row = plane + static_cast<qsizetype>(y) * stride;
    for (int x = 0; x < width; ++x, row += 4) {
      const QRgb pixel = qRgb(row[0], row[1], row[2]);
      std::memcpy(row, &pixel, sizeof pixel);
    }
  }
  QImage image(
      plane, width, height, stride, QImage::Format_RGB32,
      [](void* owned) { heif_image_release(static_cast<heif_image*>(owned)); }, decoded.get());
  // The image owns the decoding from here on; Qt never calls the cleanup for a refused image.
  if (!image.isNull()) decoded.release();
  return image;
}

// An image of the file decoded upright (its rotation and mirroring applied) into RGBA bytes;
// null when that fails.
Image DecodeUpright(heif_image_handle* handle) {
  const std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
  if (!options) return Image();
  options->ignore_transformations = 0;
  options->convert_hdr_to_8bit = 1;
  heif_image* decoded = nullptr;
  const heif_error error = heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                                             heif_chroma_interleaved_RGBA, options.get());
  Image image(decoded);
  return error.code == heif_error_Ok ? std::move(image) : Image();
}

// The decoding itself, on whichever thread.
QImage Decode(std::string_view bytes, std::string_view path, std::int64_t mostPixels) {
  const std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
  if (!context) photo_decoding::Damaged(path);
  heif_context_set_maximum_image_size_limit(context.get(), kLongestSide);
  if (heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr)
          .code != heif_error_Ok) {
    photo_decoding::Damaged(path);
  }
  heif_image_handle* primary = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok) {
    photo_decoding::Damaged(path);
  }
  const std::unique_ptr<heif_image_handle, HandleRelease> handle(primary);
  // The size after the file's rotation, which the decoding below applies.
  const QSize size(heif_image_handle_get_width(primary), heif_image_handle_get_height(primary));
  photo_decoding::CheckSize(size, path, mostPixels);
  if (std::int64_t{size.width()} * size.height() >
      std::max(kPixelsAlwaysTaken,
               kPixelsPerByteAtMost * static_cast<std::int64_t>(bytes.size()))) {
    photo_decoding::TooLittleData(path);
  }

  Image image = DecodeUpright(primary);
  if (!image) photo_decoding::Damaged(path);
  heif_image* const decoded = image.get();
  const int width = heif_image_get_width(decoded, heif_channel_interleaved);
  const int height = heif_image_get_height(decoded, heif_channel_interleaved);
  photo_decoding::CheckSize(QSize(width, height), path, mostPixels);
  if (heif_image_get_bits_per_pixel_range(decoded, heif_channel_interleaved) != 8) {
    photo_decoding::Damaged(path);
  }
  QImage pixels = InPlace(std::move(image), width, height);
  if (pixels.isNull()) photo_decoding::Damaged(path);
  return pixels;
}

// Decodings given up for a stop signal, still running on their threads: the end of the
// process waits for them, after the run has ended and saved, so that none is cut off inside
// the library.
class GivenUp {
 public:
  ~GivenUp() {
    for (std::thread& thread : threads_)
      thread.join();
  }
  void Keep(std::thread thread) {
    const std::lock_guard lock(mutex_);
    threads_.push_back(std::move(thread));
  }

 private:
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

// What one decoding on its own thread shares with the thread that waits for it.
struct Job {
  ByteBuffer bytes;
  std::string path;
  std::int64_t mostPixels = 0;
  QImage image;
  std::exception_ptr failure;
  std::promise<void> done;
};

constexpr auto kStopLookout = std::chrono::milliseconds(20);

}  // namespace

QImage DecodeHeif(ByteBuffer bytes, std::string_view path, std::int64_t mostPixels) {
  auto job = std::make_shared<Job>();
  job->bytes = std::move(bytes);
  job->path = std::string(path);
  job->mostPixels = mostPixels;
  std::future<void> done = job->done.get_future();
  std::thread worker([job] {
    try {
      job->image = Decode(job->bytes.View(), job->path, job->mostPixels);
    } catch (...) {
      job->failure = std::current_exception();
    }
    job->done.set_value();
  });
  // libheif cannot be interrupted: the thread decodes on while this one looks out for a stop
  // signal, and gives the picture up at once when one comes (the run is ending).
  for (;;) {
    if (StopSignals::StopRequested()) {
      static GivenUp givenUp;
      givenUp.Keep(std::move(worker));
      return {};
    }
    if (done.wait_for(kStopLookout) == std::future_status::ready) break;
  }
  worker.join();
  if (job->failure) std::rethrow_exception(job->failure);
  return std::move(job->image);
}

HeifPreview ReadHeifPreview(std::string_view bytes) {
  // An Exif block is a few kilobytes; a larger one is not read.
  constexpr std::size_t kLargestExif = std::size_t{1} << 20;
  HeifPreview preview;
  const std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
  if (!context) return preview;
  heif_context_set_maximum_image_size_limit(context.get(), kLongestSide);
  heif_image_handle* primary = nullptr;
  if (heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr)
              .code != heif_error_Ok ||
      heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok) {
    return preview;
  }
  const std::unique_ptr<heif_image_handle, HandleRelease> handle(primary);
  heif_item_id exif = 0;
  if (heif_image_handle_get_list_of_metadata_block_IDs(primary, "Exif", &exif, 1) == 1) {
    const std::size_t size = heif_image_handle_get_metadata_size(primary, exif);
    std::vector<std::uint8_t> block(size);
    if (size > 0 && size <= kLargestExif &&
        heif_image_handle_get_metadata(primary, exif, block.data()).code == heif_error_Ok) {
      preview.exif = ReadTiffExif(block);
    }
  }
  heif_item_id thumbnailId = 0;
  if (heif_image_handle_get_list_of_thumbnail_IDs(primary, &thumbnailId, 1) != 1) return preview;
  heif_image_handle* thumbnail = nullptr;
  if (heif_image_handle_get_thumbnail(primary, thumbnailId, &thumbnail).code != heif_error_Ok) {
    return preview;
  }
  const std::unique_ptr<heif_image_handle, HandleRelease> thumbnailHandle(thumbnail);
  const QSize size(heif_image_handle_get_width(thumbnail), heif_image_handle_get_height(thumbnail));
  // A thumbnail larger than a screen is no thumbnail.
  if (size.isEmpty() || static_cast<std::int64_t>(size.width()) * size.height() > 4'000'000) {
    return preview;
  }
  Image image = DecodeUpright(thumbnail);
  heif_image* const decoded = image.get();
  if (!image || heif_image_get_bits_per_pixel_range(decoded, heif_channel_interleaved) != 8) {
    return preview;
  }
  preview.thumbnail =
      InPlace(std::move(image), heif_image_get_width(decoded, heif_channel_interleaved),
              heif_image_get_height(decoded, heif_channel_interleaved));
  return preview;
}
