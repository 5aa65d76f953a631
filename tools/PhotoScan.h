#pragma once

#include <QImage>

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "storage/PhotoImport.h"

// The longer side of a preview's thumbnail, in pixels.
constexpr int kThumbnailSide = 64;

// A photo as the import window lists it: when it was taken, and its thumbnail (null until
// one is made, and when none can be).
struct ScannedPhoto {
  photo_import::Photo photo;
  QImage thumbnail;
  int orientation = 1;  // how the stored pixels stand upright (Exif numbering)
};

// Whether the file name's extension is one of a photo's kinds.
bool IsPhotoName(std::string_view path);

// The photos among the chosen paths (CP932): files of a photo kind as they are, and those in
// folders and their subfolders (hidden ones and links to folders skipped), sorted by path.
// Stops early, with what it found, when `stopped` says so.
std::vector<std::string> ListPhotos(const std::vector<std::string>& chosen,
                                    const std::function<bool()>& stopped);

// Reads when the photo was taken (its Exif time and offset, or else its file's modification
// time) and the thumbnail the photo carries, if any: a quick look at the start of the file.
// Never fails: what cannot be read is left out.
ScannedPhoto ScanPhoto(const std::string& path);
// The thumbnail of a photo that carries none: a JPEG decoded scaled down by the library, the
// other kinds decoded whole. Null when it cannot be made.
QImage DecodeThumbnail(const ScannedPhoto& scanned);

// Lists, scans and plans the chosen photos on a thread of its own, which touches nothing of
// the window's, then decodes the thumbnails the photos do not carry on a few threads: the
// window takes what is ready whenever it likes, and has its whole list (times, names and
// verdicts) before the slow thumbnails.
class PhotoScan {
 public:
  PhotoScan(std::vector<std::string> chosen, photo_import::Holdings holdings);
  // Stops the threads and waits for them: at most one photo's decoding each.
  ~PhotoScan();
  PhotoScan(const PhotoScan&) = delete;
  PhotoScan& operator=(const PhotoScan&) = delete;

  struct Ready {
    std::optional<std::vector<std::string>> listed;  // once, when the list is made
    std::vector<ScannedPhoto> scanned;               // those scanned since the last take
    std::optional<std::vector<photo_import::PlannedPhoto>> plan;  // once, when all are scanned
    std::vector<std::pair<std::size_t, QImage>> thumbnails;       // decoded since, by photo
    bool finished = false;
  };
  // What is ready since the last call.
  Ready Take();

 private:
  void Run(std::vector<std::string> chosen, photo_import::Holdings holdings);
  void DecodeMissingThumbnails(const std::vector<ScannedPhoto>& scanned);

  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  Ready ready_;
  std::thread thread_;
};
