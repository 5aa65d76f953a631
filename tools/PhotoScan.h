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
#include <vector>

#include "storage/PhotoImport.h"

// The longer side of a preview's thumbnail, in pixels.
constexpr int kThumbnailSide = 64;

// A photo as the import window lists it: when it was taken, and its thumbnail (null when
// none could be made).
struct ScannedPhoto {
  photo_import::Photo photo;
  QImage thumbnail;
};

// Whether the file name's extension is one of a photo's kinds.
bool IsPhotoName(std::string_view path);

// The photos among the chosen paths (CP932): files of a photo kind as they are, and those in
// folders and their subfolders (hidden ones and links to folders skipped), sorted by path.
// Stops early, with what it found, when `stopped` says so.
std::vector<std::string> ListPhotos(const std::vector<std::string>& chosen,
                                    const std::function<bool()>& stopped);

// Reads when the photo was taken (its Exif time and offset, or else its file's modification
// time) and makes its thumbnail: the one the photo carries where there is one, else a
// decoding scaled down by the library. Never fails: an unreadable photo has no thumbnail.
ScannedPhoto ScanPhoto(const std::string& path);

// Lists, scans and plans the chosen photos on a thread of its own, which touches nothing of
// the window's: the window takes what is ready whenever it likes.
class PhotoScan {
 public:
  PhotoScan(std::vector<std::string> chosen, photo_import::Holdings holdings);
  // Stops the thread and waits for it: at most one photo's scan.
  ~PhotoScan();
  PhotoScan(const PhotoScan&) = delete;
  PhotoScan& operator=(const PhotoScan&) = delete;

  struct Ready {
    std::optional<std::vector<std::string>> listed;  // once, when the list is made
    std::vector<ScannedPhoto> scanned;               // those scanned since the last take
    std::optional<std::vector<photo_import::PlannedPhoto>> plan;  // once, at the end
    bool finished = false;
  };
  // What is ready since the last call.
  Ready Take();

 private:
  void Run(std::vector<std::string> chosen, photo_import::Holdings holdings);

  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  Ready ready_;
  std::thread thread_;
};
