// The picture benchmark: generated 12-megapixel photographs shown by the picture control in
// fit mode beside libjpeg decoding them alone, and hostile metafiles and JPEG files shown
// beside an ordinary photograph. Not a test: it prints figures and targets.

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/CraftedJpeg.h"
#include "bench/JpegDecodeAlone.h"
#include "bench/MachineLoad.h"
#include "bench/MetafileGenerator.h"
#include "bench/PhotoGenerator.h"
#include "bench/PictureMeasures.h"
#include "bench/ScratchFolder.h"
#include "bench/Timing.h"
#include "controls/ComboBox.h"
#include "pictures/JpegDecoder.h"
#include "pictures/PictureControl.h"
#include "pictures/PictureLoader.h"
#include "pictures/UzoomUpPic.h"
#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "tests/support/ExifSegment.h"
#include "tests/support/HeifEncoding.h"

namespace {

constexpr int kRounds = 9;
constexpr int kRepaints = 50;
constexpr int kFreshRuns = 5;
constexpr int kFirstDraws = 5;
constexpr double kPixels = 4000.0 * 3000.0;
constexpr double kMs = 1000;
constexpr double kMb = 1 << 20;
// What the first display needs besides the kept pixels and the file: the frame drawn at the
// 512 x 346 control's size, and libjpeg's row buffers for a 4000-pixel-wide image (16 rows of
// 3 components, with its own tables and state: half a megabyte at most).
constexpr double kFrameBytes = 512.0 * 346.0 * 4;
constexpr double kDecoderRowBuffers = 0.5 * (1 << 20);
// A progressive JPEG is decoded from all its DCT coefficients, which libjpeg keeps for the whole
// image until the last scan: 2 bytes per coefficient, one per sample, 1.5 samples per pixel at
// the photographs' 4:2:0 sampling.
constexpr double kCoefficientBytesPerPixel = 3;

struct Photo {
  const char* name;
  bool progressive;
  double ratioTarget;
};

constexpr Photo kPhotos[] = {{"baseline", false, 1.15}, {"progressive", true, 1.05}};

std::string Met(bool met) {
  return met ? "met" : "NOT MET";
}

// A timing target: a miss says how busy the machine was.
std::string TimelyMet(bool met) {
  return met ? Met(met) : Met(met) + bench::BusyMachineNote();
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void SetFit(PictureControl& control, int width, int height, bool proportional) {
  control.resize(width, height);
  control.SetStretch(true);
  control.SetProportional(proportional);
  control.SetCenter(proportional);
  control.show();
  bench::WaitUntilExposed(control);
}

// Median seconds of a repaint from the kept image; the picture must not decode again.
double RepaintTime(PictureControl& control) {
  control.repaint();
  const std::uint64_t decodings = JpegDecodingsSoFar();
  const double seconds =
      bench::RunRounds(kRepaints, [&] { return bench::TimeOf([&] { control.repaint(); }); });
  if (JpegDecodingsSoFar() != decodings) throw std::runtime_error("a repaint decoded again");
  return seconds;
}

// Median seconds of a repaint just after the control changed its size by a pixel, which
// resamples the kept image afresh.
double ResizedRepaintTime(PictureControl& control) {
  const QSize size = control.size();
  int round = 0;
  return bench::RunRounds(kRepaints, [&] {
    control.resize(size.width() - (++round % 2), size.height());
    return bench::TimeOf([&] { control.repaint(); });
  });
}

void MeasurePhoto(const Photo& photo, const std::string& path) {
  const std::string bytes = ReadFile(path);
  std::vector<unsigned char> plain;
  PictureControl fit;
  SetFit(fit, 512, 346, true);
  const std::uint64_t decodingsBefore = JpegDecodingsSoFar();
  const bench::PairedTimes first = bench::RunPaired(
      kRounds,
      [&] {
        return bench::TimeOf([&] {
          fit.Picture().LoadFromFile(path);
          fit.repaint();
        });
      },
      [&] { return bench::DecodeAlone(bytes, plain); });
  const std::uint64_t loads = kRounds + 1;
  if (JpegDecodingsSoFar() - decodingsBefore != loads) {
    throw std::runtime_error("a load did not decode exactly once");
  }
  const double fitRepaint = RepaintTime(fit);
  PictureControl fill;
  SetFit(fill, 1007, 648, false);
  fill.Picture().LoadFromFile(path);
  const double fillRepaint = RepaintTime(fill);
  const double resizedRepaint = ResizedRepaintTime(fill);
  const bench::FirstDisplay fresh = bench::MeasureFreshFirstDisplays(path, kFreshRuns);

  const double file = static_cast<double>(bytes.size());
  // Besides the kept 32-bit pixels and the file's bytes, the first display needs the frame
  // drawn at the control's size and libjpeg's row buffers; a progressive photograph also needs
  // libjpeg's whole-image coefficient buffer until its last scan.
  const double working = kFrameBytes + kDecoderRowBuffers;
  const double coefficients = photo.progressive ? kCoefficientBytesPerPixel * kPixels : 0;
  const double peakBound = 4 * kPixels + coefficients + file + working;
  const double keptBound = 4 * kPixels + file + working;
  std::printf("\n%s (%.2f MB)\n", photo.name, file / kMb);
  std::printf("  decode alone (libjpeg into a kept buffer)   %8.1f ms\n", first.reference * kMs);
  std::printf(
      "  load until first painted frame, 512 x 346   %8.1f ms   ratio %.3f   target <= %.2f  %s\n",
      first.ours * kMs, first.ratio, photo.ratioTarget,
      TimelyMet(first.ratio <= photo.ratioTarget).c_str());
  std::printf(
      "  the same in a fresh process, median of %d    %8.1f ms   ratio %.3f   (fresh memory)\n",
      kFreshRuns, fresh.seconds * kMs, fresh.seconds / first.reference);
  std::printf("  repaint from the kept image, 512 x 346 fit  %8.3f ms   target <= 0.3 ms  %s\n",
              fitRepaint * kMs, TimelyMet(fitRepaint * kMs <= 0.3).c_str());
  std::printf("  repaint from the kept image, 1007 x 648 fill%8.3f ms   target <= 1 ms    %s\n",
              fillRepaint * kMs, TimelyMet(fillRepaint * kMs <= 1).c_str());
  std::printf("  repaint after a resize (resampled afresh), 1007 x 648 fill %.3f ms (no target)\n",
              resizedRepaint * kMs);
  std::printf(
      "  peak memory while shown first  %6.1f MB = %.2f bytes/pixel + file; bound %s bytes/pixel "
      "+ file + %.1f MB = %.1f MB  %s\n",
      static_cast<double>(fresh.peak) / kMb, (static_cast<double>(fresh.peak) - file) / kPixels,
      photo.progressive ? "4 + 3" : "4", working / kMb, peakBound / kMb,
      Met(static_cast<double>(fresh.peak) <= peakBound).c_str());
  std::printf("  memory kept for the shown picture %6.1f MB = %.2f bytes/pixel + file  %s\n",
              static_cast<double>(fresh.kept) / kMb,
              (static_cast<double>(fresh.kept) - file) / kPixels,
              Met(static_cast<double>(fresh.kept) <= keptBound).c_str());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Median seconds of the first drawing after a load, and of a repaint after it.
std::pair<double, double> FirstAndRepaint(PictureControl& control, const std::string& path) {
  const double first = bench::RunRounds(kFirstDraws, [&] {
    return bench::TimeOf([&] {
      control.Picture().LoadFromFile(path);
      control.repaint();
    });
  });
  const double repaint =
      bench::RunRounds(kRepaints, [&] { return bench::TimeOf([&] { control.repaint(); }); });
  return {first, repaint};
}

void PrintDrawings(const char* where, std::pair<double, double> drawings) {
  std::printf("    %-26s first drawing %9.1f ms  target < 500 ms %-8s repaint %8.3f ms\n", where,
              drawings.first * kMs, TimelyMet(drawings.first * kMs < 500).c_str(),
              drawings.second * kMs);
}

// One picture where the windows show it: the picture panel's control in fit mode, and the
// zoomed window stretching it, whose every resize draws the picture at a new size.
void MeasureBesidePhoto(const char* name, const std::string& path) {
  std::printf("  %-36s %7.2f MB\n", name, static_cast<double>(ReadFile(path).size()) / kMb);
  PictureControl panel;
  SetFit(panel, 512, 346, true);
  PrintDrawings("picture panel, 512 x 346", FirstAndRepaint(panel, path));

  TfrmZoomUpPic zoomed;
  zoomed.Present(path);
  zoomed.ComboBox1->setCurrentIndex(1);  // 拡大表示, as the user chooses it: stretched
  emit zoomed.ComboBox1->activated(1);
  bench::WaitUntilExposed(zoomed);
  if (!zoomed.Image1->Stretch()) throw std::runtime_error("the zoomed window does not stretch");
  PrintDrawings("zoomed window, 1007 x 648", FirstAndRepaint(*zoomed.Image1, path));
  const QSize size = zoomed.size();
  int round = 0;
  const double resized = bench::RunRounds(kFirstDraws, [&] {
    ++round;
    const QSize before = zoomed.Image1->size();
    const double seconds = bench::TimeOf([&] {
      zoomed.resize(size.width() - round % 7 * 10, size.height() - round % 5 * 10);
      QCoreApplication::processEvents();
      zoomed.Image1->repaint();
    });
    if (zoomed.Image1->size() == before) throw std::runtime_error("the picture kept its size");
    return seconds;
  });
  std::printf("    %-26s resize and repaint %5.1f ms  target < 500 ms %s\n", "zoomed window",
              resized * kMs, TimelyMet(resized * kMs < 500).c_str());
}

void MeasureMetafiles(const bench::ScratchFolder& folder, const std::string& photo) {
  std::printf(
      "\nhostile metafiles beside an ordinary photograph: medians of %d first drawings (load "
      "and paint), of %d repaints, of %d resizes\n",
      kFirstDraws, kRepaints, kFirstDraws);
  const std::string wmf = folder.Path("wide-pen.wmf"), emf = folder.Path("wide-pen.emf"),
                    text = folder.Path("text-flood.wmf");
  WriteFile(wmf, bench::WidePenPlaceableMetafile());
  WriteFile(emf, bench::WidePenEnhancedMetafile());
  WriteFile(text, bench::TextFloodPlaceableMetafile());
  MeasureBesidePhoto("placeable, pen 32000, many ellipses", wmf);
  MeasureBesidePhoto("enhanced, pen 2e9 pixels, many ellipses", emf);
  MeasureBesidePhoto("placeable, 1 MB of one-character texts", text);
  MeasureBesidePhoto("photograph 4000 x 3000 (baseline)", photo);
}

// What the first drawing of `bytes` gives: the size drawn, or the failure's message.
std::string Outcome(const std::string& bytes) {
  const JpegDecoding decoding = DecodeJpeg(bytes);
  if (decoding.failure) {
    return "refused: " + cp932::ToUtf8(decoding.failure->Message()).value_or("?");
  }
  return "drawn " + std::to_string(decoding.image.width()) + " x " +
         std::to_string(decoding.image.height());
}

// Progressive files of up to 1 MB whose scans make the decoder walk a huge frame again and
// again or hold a huge flat frame, each shown once in a fresh process, beside the ordinary
// photograph shown the same way.
void MeasureHostileJpegs(const bench::ScratchFolder& folder, const std::string& photo) {
  struct Hostile {
    const char* name;
    const char* file;
    std::string bytes;
  };
  const Hostile hostile[] = {
      {"8000 x 8000, empty scans to 1,000,000 bytes", "empty-scans.jpg",
       crafted_jpeg::ManyEmptyScans(8000, 8000, 1000000)},
      {"5800 x 5800, its real scans repeated, 751 KB", "repeated-scans.jpg",
       crafted_jpeg::RepeatedRealScans(5800, 5800, 751 * 1024)},
      {"11000 x 11000, 2 real scans, 1,000,000 bytes", "flat-huge.jpg",
       crafted_jpeg::RepeatedRealScans(11000, 11000, 1000000)},
  };
  std::printf(
      "\nhostile JPEG files beside an ordinary photograph: load until the first painted frame "
      "in a fresh process, 512 x 346 fit, median of %d; peak memory above the start; targets "
      "< 1 s and < 500 MB\n",
      kFreshRuns);
  const auto print = [](const char* name, std::size_t size, const bench::FirstDisplay& shown,
                        const std::string& outcome) {
    const double peak = static_cast<double>(shown.peak);
    std::printf(
        "  %-45s %5.2f MB  first display %7.1f ms (processor %7.1f ms) %-8s peak %6.1f MB %-8s "
        "%s\n",
        name, static_cast<double>(size) / kMb, shown.seconds * kMs, shown.cpuSeconds * kMs,
        TimelyMet(shown.seconds < 1).c_str(), peak / kMb, Met(peak < 500 * kMb).c_str(),
        outcome.c_str());
  };
  for (const Hostile& file : hostile) {
    const std::string path = folder.Path(file.file);
    WriteFile(path, file.bytes);
    bench::WritePhoto(bench::WarmUpPath(path), true, 64, 48);
    print(file.name, file.bytes.size(), bench::MeasureFreshFirstDisplays(path, kFreshRuns),
          Outcome(file.bytes));
  }
  const std::string ordinary = ReadFile(photo);
  print("photograph 4000 x 3000 (baseline)", ordinary.size(),
        bench::MeasureFreshFirstDisplays(photo, kFreshRuns), Outcome(ordinary));
  // The largest ordinary photograph the decoder's memory bound must leave drawable.
  const std::string large = folder.Path("large-progressive.jpg");
  bench::WritePhoto(large, true, 6000, 4000);
  bench::WritePhoto(bench::WarmUpPath(large), true, 64, 48);
  const std::string largeBytes = ReadFile(large);
  print("photograph 6000 x 4000 (progressive)", largeBytes.size(),
        bench::MeasureFreshFirstDisplays(large, kFreshRuns), Outcome(largeBytes));
  std::vector<unsigned char> plain;
  const double alone =
      bench::RunRounds(kRounds, [&] { return bench::DecodeAlone(ordinary, plain); });
  std::printf("  reference: libjpeg alone decoding the photograph into a kept buffer %7.1f ms\n",
              alone * kMs);
}

std::string Encoded(const QImage& image, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  if (!writer.write(image)) throw std::runtime_error(std::string("cannot write ") + format);
  return bytes.toStdString();
}

// The same pixels as a phone or an app would write them: a JPEG stored sideways with its Exif
// orientation, HEIF (turned by the file, as phones write it), PNG and WebP.
std::string PhoneFile(const QImage& pixels, const std::string& jpeg, const std::string& kind) {
  if (kind == "jpg") return exif_segment::WithExif(jpeg, {6});
  if (kind == "heic") return heif_encoding::Encode(pixels, 6, 50);
  if (kind == "png") return Encoded(pixels, "png", 50);
  return Encoded(pixels, "webp", 80);
}

// The photograph as the other kinds, each shown once in a fresh process beside the JPEG; then
// files of the largest size these kinds may have, coded as small as they go (one colour): the
// most work and memory a file of a few hundred kilobytes can ask for.
void MeasurePhonePhotos(const bench::ScratchFolder& folder, const std::string& photo) {
  const std::string jpeg = ReadFile(photo);
  const QImage pixels = QImage(QString::fromStdString(photo)).convertToFormat(QImage::Format_RGB32);
  const QImage small = pixels.scaled(64, 48);
  std::printf(
      "\nphotos as phones and apps write them, 4000 x 3000: load until the first painted frame "
      "in a fresh process, 512 x 346 fit, median of %d; peak memory above the start; target: "
      "peak < 384 MB\n",
      kFreshRuns);
  const auto print = [](const std::string& name, std::size_t size,
                        const bench::FirstDisplay& shown) {
    std::printf(
        "  %-44s %6.2f MB  first display %7.1f ms (processor %7.1f ms)  peak %6.1f MB "
        "%-8s kept %6.1f MB\n",
        name.c_str(), static_cast<double>(size) / kMb, shown.seconds * kMs, shown.cpuSeconds * kMs,
        static_cast<double>(shown.peak) / kMb,
        Met(static_cast<double>(shown.peak) < 384 * kMb).c_str(),
        static_cast<double>(shown.kept) / kMb);
  };
  print("JPEG, baseline, as stored", jpeg.size(),
        bench::MeasureFreshFirstDisplays(photo, kFreshRuns));
  const std::pair<const char*, const char*> kinds[] = {
      {"jpg", "JPEG stored sideways, Exif orientation 6"},
      {"heic", "HEIF, quality 50, turned by the file"},
      {"png", "PNG"},
      {"webp", "WebP, quality 80"}};
  for (const auto& [kind, name] : kinds) {
    std::fprintf(stderr, "picture_bench: writing the %s photo...\n", kind);
    const std::string path = folder.Path(std::string("phone.") + kind);
    const std::string bytes = PhoneFile(pixels, jpeg, kind);
    WriteFile(path, bytes);
    WriteFile(bench::WarmUpPath(path), PhoneFile(small, ReadFile(bench::WarmUpPath(photo)), kind));
    print(name, bytes.size(), bench::MeasureFreshFirstDisplays(path, kFreshRuns));
  }
  // The largest HEIF photo taken, for its memory.
  const std::string largest = folder.Path("largest.heic");
  const std::string largestBytes = PhoneFile(pixels.scaled(6830, 5120), "", "heic");
  WriteFile(largest, largestBytes);
  WriteFile(bench::WarmUpPath(largest), PhoneFile(small, "", "heic"));
  print("HEIF 6830 x 5120 (35 MP, the largest taken)", largestBytes.size(),
        bench::MeasureFreshFirstDisplays(largest, kFreshRuns));
  std::vector<unsigned char> plain;
  const double alone = bench::RunRounds(kRounds, [&] { return bench::DecodeAlone(jpeg, plain); });
  std::printf("  reference: libjpeg alone decoding the JPEG into a kept buffer %7.1f ms\n",
              alone * kMs);

  std::printf(
      "\nthe largest photos of these kinds, of one colour (coded as small as they go): the most "
      "work and memory a small file can ask for; targets: a file up to 1 MB < 1 s, peak < "
      "384 MB\n");
  struct Flat {
    const char* kind;
    int width, height;
    const char* name;
  };
  const Flat flats[] = {
      {"heic", 8000, 6250, "HEIF 8000 x 6250 (50 MP)"},
      {"heic", 4000, 4000, "HEIF 4000 x 4000 (16 MP, taken from any file)"},
      {"png", 8000, 6250, "PNG 8000 x 6250 (50 MP)"},
      {"webp", 8000, 6250, "WebP 8000 x 6250 (50 MP), lossless"},
  };
  for (const Flat& flat : flats) {
    std::fprintf(stderr, "picture_bench: writing the flat %s photo...\n", flat.kind);
    QImage image(flat.width, flat.height, QImage::Format_RGB32);
    image.fill(qRgb(30, 90, 140));
    const std::string path = folder.Path("flat-" + std::to_string(flat.width) + "." + flat.kind);
    const bool webp = std::string_view(flat.kind) == "webp";
    const std::string bytes = webp ? Encoded(image, "webp", 100) : PhoneFile(image, "", flat.kind);
    WriteFile(path, bytes);
    WriteFile(bench::WarmUpPath(path), PhoneFile(image.scaled(64, 48), "", flat.kind));
    const bench::FirstDisplay shown = bench::MeasureFreshFirstDisplays(path, kFreshRuns);
    print(flat.name, bytes.size(), shown);
    std::string outcome;
    try {
      const std::unique_ptr<LoadedPicture> picture = LoadPicture(path);
      outcome = "drawn " + std::to_string(picture->Size().width()) + " x " +
                std::to_string(picture->Size().height());
    } catch (const Failure& failure) {
      outcome = "refused: " + cp932::ToUtf8(failure.Message()).value_or("?");
    }
    std::printf("  %-44s within 1 s: %s; %s\n", "",
                TimelyMet(bytes.size() > (1 << 20) || shown.seconds < 1).c_str(), outcome.c_str());
  }
}

// `only`: "--metafiles", "--hostile-jpegs" or "--phone-photos" measures only those files and
// the photograph beside them; empty, everything.
int RunBenchmark(std::string_view only) {
  const bench::ScratchFolder folder;
  std::printf(
      "picture_bench: 4000 x 3000 photographs, quality 90; medians of %d rounds, ratios "
      "round by round; repaints: medians of %d\n",
      kRounds, kRepaints);
  std::printf("decoded pixels are kept as 32-bit RGB (4 bytes per pixel), never as 24-bit\n");
  std::printf(
      "memory bounds: the kept pixels and the file, with the frame drawn at the control's size\n"
      "and libjpeg's row buffers (%.1f MB) while it is first shown; a progressive photograph\n"
      "also needs libjpeg's coefficient buffer (3 bytes per pixel at 4:2:0) until its last scan\n",
      (kFrameBytes + kDecoderRowBuffers) / kMb);
  for (const Photo& photo : kPhotos) {
    const std::string path = folder.Path(std::string(photo.name) + ".jpg");
    std::fprintf(stderr, "picture_bench: writing the %s photograph...\n", photo.name);
    bench::WritePhoto(path, photo.progressive);
    bench::WritePhoto(bench::WarmUpPath(path), photo.progressive, 64, 48);
    if (only.empty()) MeasurePhoto(photo, path);
  }
  const std::string ordinary = folder.Path(std::string(kPhotos[0].name) + ".jpg");
  if (only.empty() || only == "--metafiles") MeasureMetafiles(folder, ordinary);
  if (only.empty() || only == "--hostile-jpegs") MeasureHostileJpegs(folder, ordinary);
  if (only.empty() || only == "--phone-photos") MeasurePhonePhotos(folder, ordinary);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  try {
    if (argc == 3 && argv[1] == bench::kFirstDisplayArgument) {
      return bench::PrintFirstDisplay(argv[2]);
    }
    return RunBenchmark(argc == 2 ? std::string_view(argv[1]) : std::string_view());
  } catch (const Failure& failure) {
    std::fprintf(stderr, "picture_bench: %s\n", failure.Message().c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "picture_bench: %s\n", error.what());
  }
  return 1;
}
