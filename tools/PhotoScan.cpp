#include "tools/PhotoScan.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <span>

#include "app/StopSignals.h"
#include "pictures/ExifReader.h"
#include "pictures/HeifDecoder.h"
#include "pictures/JpegDecoder.h"
#include "pictures/Orientation.h"
#include "pictures/PictureKinds.h"
#include "pictures/QtImageDecoder.h"
#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "platform/PosixFile.h"

namespace {

using files::posix::UniqueFd;

// The Exif segment stands before the image data, within the first 64 KiB of all but odd files.
constexpr std::size_t kHeadBytes = std::size_t{128} << 10;
// Photos beyond this are not read whole for a thumbnail.
constexpr std::size_t kLargestDecoded = std::size_t{256} << 20;

std::span<const std::uint8_t> Bytes(std::string_view bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

QImage Fitted(const QImage& image) {
  if (image.isNull()) return {};
  return image.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio,
                      Qt::SmoothTransformation);
}

// The thumbnail turned as the photo says it stands (Exif orientation 1 to 8).
QImage Upright(const QImage& image, int turn) {
  if (image.isNull() || turn < 2 || turn > 8) return image;
  const QImage stored = image.convertToFormat(QImage::Format_RGB32);
  QImage upright(orientation::UprightSize(stored.size(), turn), QImage::Format_RGB32);
  orientation::PlaceRows(stored.constBits(), stored.bytesPerLine(), 0, stored.height(),
                         stored.size(), turn, upright);
  return upright;
}

// When the photo was taken, where its Exif data says.
void TakeTimes(const ExifFacts& facts, photo_import::Photo& photo) {
  if (!facts.takenAt) return;
  if (const auto taken = photo_import::ParseStamp(*facts.takenAt)) {
    photo.taken = *taken;
    photo.fromFileTime = false;
    if (facts.takenAtOffset) {
      photo.offset = photo_import::ParseOffset(*facts.takenAtOffset).value_or("");
    }
  }
}

void ScanJpeg(int fd, ScannedPhoto& scanned) {
  const std::optional<std::string> head = files::posix::ReadFirstBytes(
      fd, static_cast<std::size_t>(std::min<std::uint64_t>(scanned.photo.size, kHeadBytes)));
  if (!head) return;
  const ExifFacts facts = ReadJpegExif(Bytes(*head));
  TakeTimes(facts, scanned.photo);
  QImage image;
  if (facts.thumbnail && facts.thumbnail->first + facts.thumbnail->second <= head->size()) {
    image = DecodeJpegPreview(
        std::string_view(*head).substr(facts.thumbnail->first, facts.thumbnail->second),
        kThumbnailSide);
  }
  if (image.isNull() && scanned.photo.size <= kLargestDecoded) {
    const std::optional<std::string> whole =
        files::posix::ReadFirstBytes(fd, static_cast<std::size_t>(scanned.photo.size));
    if (whole) image = DecodeJpegPreview(*whole, kThumbnailSide);
  }
  scanned.thumbnail = Upright(Fitted(image), facts.orientation);
}

// HEIF, PNG and WebP photos decoded whole, upright where the kind says how, then made small.
void ScanOtherKind(int fd, PictureKind kind, ScannedPhoto& scanned) {
  if (scanned.photo.size > kLargestDecoded) return;
  const std::optional<std::string> bytes =
      files::posix::ReadFirstBytes(fd, static_cast<std::size_t>(scanned.photo.size));
  if (!bytes) return;
  if (kind == PictureKind::Heif) {
    HeifPreview preview = ReadHeifPreview(*bytes);
    TakeTimes(preview.exif, scanned.photo);
    scanned.thumbnail = Fitted(preview.thumbnail.isNull() ? DecodeHeif(*bytes, scanned.photo.path)
                                                          : preview.thumbnail);
    return;
  }
  scanned.thumbnail = Fitted(
      DecodeWithQtReader(*bytes, kind == PictureKind::Png ? "png" : "webp", scanned.photo.path));
}

}  // namespace

bool IsPhotoName(std::string_view path) {
  try {
    const PictureKind kind = PictureKindOf(path);
    return kind == PictureKind::Jpeg || kind == PictureKind::Heif || kind == PictureKind::Png ||
           kind == PictureKind::WebP;
  } catch (const Failure&) {
    return false;
  }
}

std::vector<std::string> ListPhotos(const std::vector<std::string>& chosen,
                                    const std::function<bool()>& stopped) {
  namespace fs = std::filesystem;
  std::vector<std::string> photos;
  const auto take = [&](const fs::path& path) {
    // Characters without a CP932 form come in escaped and go back out as they were.
    std::string name = cp932::FromSystemName(path.string());
    if (IsPhotoName(name) && files::FileExists(name)) photos.push_back(std::move(name));
  };
  for (const std::string& path : chosen) {
    const std::optional<std::string> system = cp932::ToSystemName(path);
    if (!system) continue;
    std::error_code error;
    if (!fs::is_directory(*system, error)) {
      take(*system);
      continue;
    }
    fs::recursive_directory_iterator walk(*system, fs::directory_options::skip_permission_denied,
                                          error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
      if (stopped()) break;
      const std::string name = walk->path().filename().string();
      if (name.starts_with('.')) {
        if (walk->is_directory(error)) walk.disable_recursion_pending();
        continue;
      }
      if (walk->is_regular_file(error)) take(walk->path());
    }
  }
  std::sort(photos.begin(), photos.end());
  photos.erase(std::unique(photos.begin(), photos.end()), photos.end());
  return photos;
}

ScannedPhoto ScanPhoto(const std::string& path) {
  ScannedPhoto scanned;
  scanned.photo.path = path;
  scanned.photo.fromFileTime = true;
  const std::optional<std::string> system = cp932::ToSystemName(path);
  if (!system) return scanned;
  const UniqueFd file(open(system->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat status {};
  if (!file.IsOpen() || fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return scanned;
  }
  scanned.photo.size = static_cast<std::uint64_t>(status.st_size);
  scanned.photo.taken = photo_import::LocalTimeOf(status.st_mtim.tv_sec);
  try {
    const PictureKind kind = PictureKindOf(path);
    if (kind == PictureKind::Jpeg) {
      ScanJpeg(file.Get(), scanned);
    } else {
      ScanOtherKind(file.Get(), kind, scanned);
    }
  } catch (const Failure&) {
    // Damaged, too large or of no photo kind: no thumbnail.
  } catch (const std::bad_alloc&) {
    // No memory for its pixels now: no thumbnail either.
  }
  return scanned;
}

PhotoScan::PhotoScan(std::vector<std::string> chosen, photo_import::Holdings holdings)
    : thread_([this, chosen = std::move(chosen), holdings = std::move(holdings)]() mutable {
        Run(std::move(chosen), std::move(holdings));
      }) {}

PhotoScan::~PhotoScan() {
  stop_ = true;
  thread_.join();
}

PhotoScan::Ready PhotoScan::Take() {
  const std::lock_guard lock(mutex_);
  return std::exchange(ready_, Ready{{}, {}, {}, ready_.finished});
}

void PhotoScan::Run(std::vector<std::string> chosen, photo_import::Holdings holdings) {
  const auto stopped = [this] { return stop_.load() || StopSignals::StopRequested(); };
  const std::vector<std::string> listed = ListPhotos(chosen, stopped);
  {
    const std::lock_guard lock(mutex_);
    ready_.listed = listed;
  }
  std::vector<photo_import::Photo> photos;
  for (const std::string& path : listed) {
    if (stopped()) break;
    ScannedPhoto scanned = ScanPhoto(path);
    photos.push_back(scanned.photo);
    const std::lock_guard lock(mutex_);
    ready_.scanned.push_back(std::move(scanned));
  }
  std::optional<std::vector<photo_import::PlannedPhoto>> plan;
  if (photos.size() == listed.size()) plan = photo_import::Plan(photos, holdings, stopped);
  const std::lock_guard lock(mutex_);
  ready_.plan = std::move(plan);
  ready_.finished = true;
}
