#pragma once

#include <QImage>

#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <string>

// HEIF files made through libheif's HEVC encoder, for tests, benchmarks and fuzz seeds. The
// pixels are stored as given; `orientation` (Exif numbering, 1 to 8) becomes the file's
// rotation and mirroring, which a reader applies to show them upright. Empty when libheif
// has no HEVC encoder.
namespace heif_encoding {

inline bool CanEncode() {
  return heif_have_encoder_for_format(heif_compression_HEVC) != 0;
}

// `exif`, when given, is a TIFF-structured Exif block the file carries for its image;
// `thumbnailSide`, when above 0, adds a thumbnail of that longer side, as phones write one.
inline std::string Encode(const QImage& stored, int orientation = 1, int quality = 90,
                          const std::string& exif = {}, int thumbnailSide = 0) {
  const QImage rgb = stored.convertToFormat(QImage::Format_RGB888);
  const std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                       heif_context_free);
  heif_encoder* encoderOut = nullptr;
  if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoderOut).code !=
      heif_error_Ok) {
    return {};
  }
  const std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> encoder(encoderOut,
                                                                       heif_encoder_release);
  heif_encoder_set_lossy_quality(encoder.get(), quality);
  // The fastest coding: these files are made by the thousand, or at 50 megapixels.
  heif_encoder_set_parameter_string(encoder.get(), "preset", "ultrafast");
  heif_image* imageOut = nullptr;
  if (heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                        &imageOut)
          .code != heif_error_Ok) {
    return {};
  }
  const std::unique_ptr<heif_image, void (*)(const heif_image*)> image(
      imageOut, [](const heif_image* i) { heif_image_release(i); });
  heif_image_add_plane(image.get(), heif_channel_interleaved, rgb.width(), rgb.height(), 8);
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
  for (int y = 0; y < rgb.height(); ++y)
    std::memcpy(plane + y * stride, rgb.constScanLine(y),
                static_cast<std::size_t>(rgb.width()) * 3);
  const std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options*)> options(
      heif_encoding_options_alloc(), heif_encoding_options_free);
  options->image_orientation = static_cast<heif_orientation>(orientation);
  heif_image_handle* handleOut = nullptr;
  if (heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(),
                                &handleOut)
          .code != heif_error_Ok) {
    return {};
  }
  const std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle(
      handleOut, [](const heif_image_handle* h) { heif_image_handle_release(h); });
  if (!exif.empty() && heif_context_add_exif_metadata(context.get(), handle.get(), exif.data(),
                                                      static_cast<int>(exif.size()))
                               .code != heif_error_Ok) {
    return {};
  }
  heif_image_handle* thumbnailOut = nullptr;
  if (thumbnailSide > 0 &&
      heif_context_encode_thumbnail(context.get(), image.get(), handle.get(), encoder.get(),
                                    options.get(), thumbnailSide, &thumbnailOut)
              .code != heif_error_Ok) {
    return {};
  }
  if (thumbnailOut != nullptr) heif_image_handle_release(thumbnailOut);
  std::string bytes;
  heif_writer writer{};
  writer.writer_api_version = 1;
  writer.write = [](heif_context*, const void* data, size_t size, void* to) {
    static_cast<std::string*>(to)->append(static_cast<const char*>(data), size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
  };
  if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok) return {};
  return bytes;
}

}  // namespace heif_encoding
