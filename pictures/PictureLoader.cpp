/*
 * Finds the picture kind from the path's extension, reads the file whole under the memory-shortage
 * reporter, and hands the bytes to that kind's reader. Bitmap, PNG and WebP readers get a view of
 * the buffer, while JPEG, icon, metafile and HEIF readers take the buffer itself.
 */
#include "pictures/PictureLoader.h"

#include "pictures/BitmapPicture.h"
#include "pictures/HeifDecoder.h"
#include "pictures/IconPicture.h"
#include "pictures/JpegPicture.h"
#include "pictures/MetafilePicture.h"
#include "pictures/PictureKinds.h"
#include "pictures/PixelsPicture.h"
#include "pictures/QtImageDecoder.h"
#include "platform/FileSystem.h"
#include "platform/MemoryShortage.h"

std::unique_ptr<LoadedPicture> LoadPicture(std::string_view path) {
  // The kind is found before the lambda runs, so an unknown extension fails before the file is
  // opened.
  const PictureKind kind = PictureKindOf(path);
  return ReportingMemoryShortage([&]() -> std::unique_ptr<LoadedPicture> {
    ByteBuffer bytes = files::ReadWholeFile(path, kLargestPictureFile);
    switch (kind) {
      case PictureKind::Bitmap:
        return std::make_unique<BitmapPicture>(bytes.View());
      case PictureKind::Jpeg:
        return std::make_unique<JpegPicture>(std::move(bytes));
      case PictureKind::Icon:
        return std::make_unique<IconPicture>(std::move(bytes));
      case PictureKind::Metafile:
        return std::make_unique<MetafilePicture>(std::move(bytes));
      case PictureKind::Heif:
        return std::make_unique<PixelsPicture>(DecodeHeif(std::move(bytes), path));
      case PictureKind::Png:
        return std::make_unique<PixelsPicture>(DecodeWithQtReader(bytes.View(), "png", path));
      case PictureKind::WebP:
        return std::make_unique<PixelsPicture>(DecodeWithQtReader(bytes.View(), "webp", path));
    }
    // Reached only for a value outside the seven enumerators, all of which the switch handles.
    return nullptr;
  });
}
