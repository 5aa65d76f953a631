/*
 * Finds, reads and thumbnails the photos chosen for import, away from the window's thread. A
 * PhotoScan's worker lists the chosen files and folders, then scans each photo for its time,
 * orientation and embedded thumbnail. It plans the import once every listed photo is scanned, then
 * decodes the missing thumbnails on up to four threads. Each result is appended to ready_ under
 * mutex_, and Take empties it. Stopping is checked between photos.
 */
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
  // A view of the same bytes, not a copy, valid only as long as the string lives.
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

QImage Fitted(const QImage& image) {
  if (image.isNull()) return {};
  // Scales to fit a square of kThumbnailSide pixels, keeping proportions: with a side of 64, a
  // 4000 by 3000 image becomes 64 by 48.
  return image.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio,
                      Qt::SmoothTransformation);
}

// The thumbnail turned as the photo says it stands (Exif orientation 1 to 8).
QImage Upright(const QImage& image, int turn) {
  // Orientation 1, and any value outside 2 to 8, leaves the pixels as they are.
  if (image.isNull() || turn < 2 || turn > 8) return image;
  // Converted to one 32-bit format so the rows are placed from a single pixel layout.
  const QImage stored = image.convertToFormat(QImage::Format_RGB32);
  QImage upright(orientation::UprightSize(stored.size(), turn), QImage::Format_RGB32);
  orientation::PlaceRows(stored.constBits(), stored.bytesPerLine(), 0, stored.height(),
                         stored.size(), turn, upright);
  return upright;
}

// When the photo was taken, where its Exif data says.
void TakeTimes(const ExifFacts& facts, photo_import::Photo& photo) {
  if (!facts.takenAt) return;
  // A time that does not parse leaves the file's modification time, and fromFileTime, as ScanPhoto
  // set them.
  if (const auto taken = photo_import::ParseStamp(*facts.takenAt)) {
    photo.taken = *taken;
    photo.fromFileTime = false;
    if (facts.takenAtOffset) {
      // An offset that does not parse is stored as an empty string; with no offset fact, the field
      // is left as it was.
      photo.offset = photo_import::ParseOffset(*facts.takenAtOffset).value_or("");
    }
  }
}

void ScanJpeg(int fd, ScannedPhoto& scanned) {
  // Reads at most kHeadBytes, 131072 bytes, or the whole file when it is smaller.
  const std::optional<std::string> head = files::posix::ReadFirstBytes(
      fd, static_cast<std::size_t>(std::min<std::uint64_t>(scanned.photo.size, kHeadBytes)));
  if (!head) return;
  const ExifFacts facts = ReadJpegExif(Bytes(*head));
  TakeTimes(facts, scanned.photo);
  scanned.orientation = facts.orientation;
  // The embedded thumbnail is used only when it lies wholly inside the bytes read: one at offset
  // 130000 with 5000 bytes ends at 135000, past 131072, and is skipped.
  if (facts.thumbnail && facts.thumbnail->first + facts.thumbnail->second <= head->size()) {
    scanned.thumbnail =
        Upright(Fitted(DecodeJpegPreview(
                    std::string_view(*head).substr(facts.thumbnail->first, facts.thumbnail->second),
                    kThumbnailSide)),
                facts.orientation);
  }
}

std::optional<std::string> WholeFile(const std::string& path, std::uint64_t size) {
  const std::optional<std::string> system = cp932::ToSystemName(path);
  // Nothing is read for a name with no system form, or for a file larger than kLargestDecoded, 256
  // MiB.
  if (!system || size > kLargestDecoded) return std::nullopt;
  const UniqueFd file(open(system->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.IsOpen()) return std::nullopt;
  return files::posix::ReadFirstBytes(file.Get(), static_cast<std::size_t>(size));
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
    // Only names of the four photo kinds that exist as files are kept.
    if (IsPhotoName(name) && files::FileExists(name)) photos.push_back(std::move(name));
  };
  for (const std::string& path : chosen) {
    const std::optional<std::string> system = cp932::ToSystemName(path);
    if (!system) continue;
    std::error_code error;
    // An error here counts as not a folder; the path then goes to take, which checks that the file
    // exists.
    if (!fs::is_directory(*system, error)) {
      take(*system);
      continue;
    }
    fs::recursive_directory_iterator walk(*system, fs::directory_options::skip_permission_denied,
                                          error);
    // Any error ends this folder's walk with what was found so far; links to folders are not
    // descended, since the iterator follows them only with follow_directory_symlink.
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
      if (stopped()) break;
      const std::string name = walk->path().filename().string();
      // A hidden entry is skipped, and a hidden folder is not descended into.
      if (name.starts_with('.')) {
        if (walk->is_directory(error)) walk.disable_recursion_pending();
        continue;
      }
      if (walk->is_regular_file(error)) take(walk->path());
    }
  }
  // Sorting and then unique drop a path found twice, for example once chosen directly and once
  // inside a chosen folder.
  std::sort(photos.begin(), photos.end());
  photos.erase(std::unique(photos.begin(), photos.end()), photos.end());
  return photos;
}

ScannedPhoto ScanPhoto(const std::string& path) {
  ScannedPhoto scanned;
  scanned.photo.path = path;
  // The file's time stands until an Exif time is found.
  scanned.photo.fromFileTime = true;
  const std::optional<std::string> system = cp932::ToSystemName(path);
  if (!system) return scanned;
  const UniqueFd file(open(system->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat status {};
  // A file that cannot be opened or examined, or is not a regular file, gives a photo with only
  // its path.
  if (!file.IsOpen() || fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return scanned;
  }
  scanned.photo.size = static_cast<std::uint64_t>(status.st_size);
  scanned.photo.taken = photo_import::LocalTimeOf(status.st_mtim.tv_sec);
  try {
    const PictureKind kind = PictureKindOf(path);
    // Only JPEG and HEIF are read here, HEIF only up to kLargestDecoded; the other kinds are left
    // for DecodeThumbnail.
    if (kind == PictureKind::Jpeg) {
      ScanJpeg(file.Get(), scanned);
    } else if (kind == PictureKind::Heif && scanned.photo.size <= kLargestDecoded) {
      // Its Exif block and its thumbnail lie anywhere in the file.
      if (const auto bytes = files::posix::ReadFirstBytes(
              file.Get(), static_cast<std::size_t>(scanned.photo.size))) {
        HeifPreview preview = ReadHeifPreview(*bytes);
        TakeTimes(preview.exif, scanned.photo);
        scanned.thumbnail = Fitted(preview.thumbnail);
      }
    }
  } catch (const Failure&) {
    // Of no photo kind after all: only its file's time.
  } catch (const std::bad_alloc&) {
    // No memory for its thumbnail now: the list shows none.
  }
  return scanned;
}

QImage DecodeThumbnail(const ScannedPhoto& scanned) {
  try {
    const std::optional<std::string> bytes = WholeFile(scanned.photo.path, scanned.photo.size);
    if (!bytes) return {};
    // A JPEG is turned by the orientation ScanPhoto stored; the other kinds are only fitted.
    switch (PictureKindOf(scanned.photo.path)) {
      case PictureKind::Jpeg:
        return Upright(Fitted(DecodeJpegPreview(*bytes, kThumbnailSide)), scanned.orientation);
      case PictureKind::Heif:
        return Fitted(DecodeHeif(ByteBuffer(*bytes), scanned.photo.path));
      case PictureKind::Png:
        return Fitted(DecodeWithQtReader(*bytes, "png", scanned.photo.path));
      case PictureKind::WebP:
        return Fitted(DecodeWithQtReader(*bytes, "webp", scanned.photo.path));
      default:
        return {};
    }
  } catch (const Failure&) {
    // Damaged or too large: no thumbnail.
  } catch (const std::bad_alloc&) {
    // No memory for its pixels now: no thumbnail either.
  }
  return {};
}

PhotoScan::PhotoScan(std::vector<std::string> chosen, photo_import::Holdings holdings)
    : thread_([this, chosen = std::move(chosen), holdings = std::move(holdings)]() mutable {
        Run(std::move(chosen), std::move(holdings));
      }) {}

PhotoScan::~PhotoScan() {
  // The worker and the decoders check stop_ before each photo, so the join waits for at most the
  // step under way.
  stop_ = true;
  thread_.join();
}

PhotoScan::Ready PhotoScan::Take() {
  const std::lock_guard lock(mutex_);
  // Leaves an empty Ready in place but keeps finished, so listed and plan are each handed out once
  // while finished stays true for later takes.
  return std::exchange(ready_, Ready{{}, {}, {}, {}, ready_.finished});
}

void PhotoScan::Run(std::vector<std::string> chosen, photo_import::Holdings holdings) {
  const auto stopped = [this] { return stop_.load() || StopSignals::StopRequested(); };
  const std::vector<std::string> listed = ListPhotos(chosen, stopped);
  {
    const std::lock_guard lock(mutex_);
    ready_.listed = listed;
  }
  std::vector<ScannedPhoto> scanned;
  std::vector<photo_import::Photo> photos;
  for (const std::string& path : listed) {
    // A stop leaves fewer photos scanned than listed, so no plan is made below.
    if (stopped()) break;
    scanned.push_back(ScanPhoto(path));
    photos.push_back(scanned.back().photo);
    const std::lock_guard lock(mutex_);
    ready_.scanned.push_back(scanned.back());
  }
  std::optional<std::vector<photo_import::PlannedPhoto>> plan;
  if (photos.size() == listed.size()) plan = photo_import::Plan(photos, holdings, stopped);
  const bool planned = plan.has_value();
  {
    const std::lock_guard lock(mutex_);
    ready_.plan = std::move(plan);
  }
  // Thumbnails are decoded only after a plan, so the window has every verdict first.
  if (planned) DecodeMissingThumbnails(scanned);
  const std::lock_guard lock(mutex_);
  // Set last, so a take that sees finished has already been given everything.
  ready_.finished = true;
}

void PhotoScan::DecodeMissingThumbnails(const std::vector<ScannedPhoto>& scanned) {
  std::vector<std::size_t> missing;
  for (std::size_t i = 0; i < scanned.size(); ++i) {
    if (scanned[i].thumbnail.isNull()) missing.push_back(i);
  }
  // A decoding on each processor, up to four.
  const unsigned helpers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::atomic<std::size_t> next{0};
  const auto decode = [&] {
    // Each index is taken by exactly one thread through the shared counter.
    for (std::size_t at; (at = next++) < missing.size();) {
      if (stop_.load() || StopSignals::StopRequested()) return;
      QImage thumbnail = DecodeThumbnail(scanned[missing[at]]);
      // A photo whose thumbnail cannot be made is left out of the results.
      if (thumbnail.isNull()) continue;
      const std::lock_guard lock(mutex_);
      ready_.thumbnails.emplace_back(missing[at], std::move(thumbnail));
    }
  };
  std::vector<std::thread> others;
  // The calling thread decodes too: with 8 processors and 3 missing photos, helpers is 4, but only
  // 2 more threads start.
  for (unsigned i = 1; i < helpers && i < missing.size(); ++i)
    others.emplace_back(decode);
  decode();
  for (std::thread& other : others)
    other.join();
}
