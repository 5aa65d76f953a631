// The photo import benchmark: the import window's preview of 200 photographs of 12 megapixels
// (their times, thumbnails and verdicts), for photos that carry an Exif thumbnail as phones and
// cameras write them and for photos that carry none (decoded scaled down), beside libjpeg
// decoding one of them at full size; and the longest the window's event loop was held while
// the preview was made. Not a test: it prints figures and targets.

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTableView>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/MachineLoad.h"
#include "bench/PhotoGenerator.h"
#include "bench/ScratchFolder.h"
#include "bench/Timing.h"
#include "pictures/JpegDecoder.h"
#include "platform/Failure.h"
#include "storage/RecordStore.h"
#include "tests/support/ExifSegment.h"
#include "tools/CatchLogAccess.h"
#include "tools/UphotoImport.h"

namespace {

constexpr int kPhotos = 200;
constexpr int kRounds = 3;
constexpr double kPreviewTarget = 2.0;  // seconds for the whole preview
constexpr double kStallTarget = 0.1;    // seconds the event loop may be held at a time
constexpr double kMs = 1000;

// A catch log with nothing in it and an empty picture folder.
class EmptyCatchLog : public CatchLogAccess {
 public:
  explicit EmptyCatchLog(std::string pictureFolder) : pictureFolder_(std::move(pictureFolder)) {
    store_.Open();
  }
  const RecordStore& CatchLog() const override { return store_; }
  std::string PictureFolder() const override { return pictureFolder_; }
  void ShowEntry(int) override {}
  std::size_t AddEntries(const std::vector<EntryTexts>&) override { return 0; }

 private:
  RecordStore store_{"cdsFish", StoredEmptyStructure()};
  std::string pictureFolder_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string ThumbnailOf(const std::string& photo) {
  const QImage small = DecodeJpegPreview(photo, 160).scaled(160, 120, Qt::KeepAspectRatio);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  small.save(&buffer, "JPG", 80);
  return bytes.toStdString();
}

// 200 copies of the photograph, each with a time of its own and a size of its own (as no two
// photographs have one size), with or without an Exif thumbnail.
void WritePhotos(const std::string& folder, const std::string& photo,
                 const std::string& thumbnail) {
  std::filesystem::create_directories(folder);
  for (int i = 0; i < kPhotos; ++i) {
    exif_segment::Facts facts;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "2025:05:03 %02d:%02d:%02d", 6 + i / 60, i % 60, i % 7);
    facts.takenAt = stamp;
    facts.takenAtOffset = "+09:00";
    facts.thumbnail = thumbnail;
    char name[32];
    std::snprintf(name, sizeof name, "/IMG_%04d.JPG", i);
    std::ofstream(folder + name, std::ios::binary)
        << exif_segment::WithExif(photo, facts) << std::string(static_cast<std::size_t>(i), '\0');
  }
}

struct PreviewTimes {
  double list = 0;        // from the choice to every row's time, name and verdict
  double thumbnails = 0;  // from the choice to every row's thumbnail
  double stall = 0;       // the longest the event loop was held
};

PreviewTimes MeasurePreview(const std::string& photos, const std::string& pictureFolder) {
  EmptyCatchLog log(pictureFolder);
  TfrmPhotoImport window(log);
  window.show();
  QApplication::processEvents();
  PreviewTimes times;
  QElapsedTimer whole;
  whole.start();
  window.ShowPhotosOf({photos});
  while (window.Working() || window.Previewing()) {
    QElapsedTimer turn;
    turn.start();
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    times.stall = std::max(times.stall, turn.nsecsElapsed() / 1e9);
    if (!window.Working() && times.list == 0) {
      window.grdPreview->repaint();
      times.list = whole.nsecsElapsed() / 1e9;
    }
  }
  window.grdPreview->repaint();
  times.thumbnails = whole.nsecsElapsed() / 1e9;
  if (window.grdPreview->model()->rowCount() != kPhotos) throw Failure("the preview lost photos");
  return times;
}

int RunBenchmark() {
  const bench::ScratchFolder folder;
  std::fprintf(stderr, "photo_import_bench: making %d photographs...\n", kPhotos);
  bench::WritePhoto(folder.Path("photo.jpg"), false);
  const std::string photo = ReadFile(folder.Path("photo.jpg"));
  std::filesystem::create_directories(folder.Path("PicData"));
  WritePhotos(folder.Path("with-thumbnails"), photo, ThumbnailOf(photo));
  WritePhotos(folder.Path("without"), photo, "");

  std::vector<double> fullSize;
  for (int round = 0; round < 5; ++round) {
    fullSize.push_back(bench::TimeOf([&] {
      const JpegDecoding decoding = DecodeJpeg(photo);
      bench::KeepAlive(decoding.image.constBits());
    }));
  }
  const double reference = bench::Median(fullSize);
  std::vector<double> scaled;
  for (int round = 0; round < 5; ++round) {
    scaled.push_back(bench::TimeOf([&] {
      const QImage preview = DecodeJpegPreview(photo, 64);
      bench::KeepAlive(preview.constBits());
    }));
  }
  std::printf("photo import preview: %d photographs of 4000 x 3000 (%.1f MB each)\n", kPhotos,
              static_cast<double>(photo.size()) / (1 << 20));
  std::printf("  reference: one photograph decoded at full size   %8.1f ms\n", reference * kMs);
  std::printf("  one photograph decoded scaled down by 8           %8.1f ms\n",
              bench::Median(scaled) * kMs);
  for (const char* set : {"with-thumbnails", "without"}) {
    std::vector<double> lists, thumbnails, stalls;
    for (int round = 0; round < kRounds; ++round) {
      const PreviewTimes times = MeasurePreview(folder.Path(set), folder.Path("PicData/"));
      lists.push_back(times.list);
      thumbnails.push_back(times.thumbnails);
      stalls.push_back(times.stall);
    }
    const double list = bench::Median(lists);
    const double all = bench::Median(thumbnails);
    const double stall = *std::max_element(stalls.begin(), stalls.end());
    const bool met = list <= kPreviewTarget && stall <= kStallTarget;
    std::printf("  %s:\n", set);
    std::printf("    list complete (times, names, verdicts) %7.0f ms (%5.1f x one full decoding)\n",
                list * kMs, list / reference);
    std::printf("    every thumbnail %7.0f ms (%5.1f x one full decoding, %.1f ms a photo)\n",
                all * kMs, all / reference, all * kMs / kPhotos);
    std::printf("    longest hold of the window %5.1f ms\n", stall * kMs);
    std::printf("    target: list %.0f ms, hold %.0f ms: %s%s\n", kPreviewTarget * kMs,
                kStallTarget * kMs, met ? "met" : "NOT MET",
                met ? "" : bench::BusyMachineNote().c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  try {
    return RunBenchmark();
  } catch (const Failure& failure) {
    std::fprintf(stderr, "photo_import_bench: %s\n", failure.Message().c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "photo_import_bench: %s\n", error.what());
  }
  return 1;
}
