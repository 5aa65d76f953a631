/*
 * Decodes a PNG or WebP held in memory through QImageReader, which reads the caller's bytes
 * without a copy. The size the header claims is checked before any pixels are read, and the
 * decoded size again afterwards. Each failure goes to photo_decoding::Damaged.
 */
#include "pictures/QtImageDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "pictures/PhotoDecoding.h"

QImage DecodeWithQtReader(std::string_view bytes, const char* format, std::string_view path) {
  // Qt refuses to allocate images beyond this many megabytes; the bound below is smaller.
  constexpr int kAllocationLimitMb = 256;
  static_assert(photo_decoding::kMostPixels * 4 <= std::int64_t{kAllocationLimitMb} << 20);
  // The limit is process-wide, holding for every QImageReader and not just this one.
  QImageReader::setAllocationLimit(kAllocationLimitMb);

  // No copy: `bytes` must outlive the reader, which it does within this call.
  const QByteArray data =
      QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer;
  buffer.setData(data);
  if (!buffer.open(QIODevice::ReadOnly)) photo_decoding::Damaged(path);
  QImageReader reader(&buffer, format);
  reader.setAutoTransform(false);
  if (!reader.canRead()) photo_decoding::Damaged(path);
  photo_decoding::CheckSize(reader.size(), path);
  QImage image;
  if (!reader.read(&image) || image.isNull()) photo_decoding::Damaged(path);
  // The decoded image may differ from the size the header claimed, so it is checked again.
  photo_decoding::CheckSize(image.size(), path);
  image.convertTo(QImage::Format_RGB32);
  // The conversion gives a null image when its memory cannot be had.
  if (image.isNull()) photo_decoding::Damaged(path);
  return image;
}
