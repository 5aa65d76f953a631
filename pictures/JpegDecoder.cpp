#include "pictures/JpegDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

// libjpeg's header needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include "app/StopSignals.h"
#include "pictures/Orientation.h"
#include "pictures/PixelImage.h"
#include "platform/MessageText.h"

namespace {

std::uint64_t decodings = 0;

constexpr int kGreyLevels = 236;

// Huffman-coded data spends at least one bit on every 8 x 8 block of the full-size component
// (the code of its DC difference), so no complete image holds more than 512 pixels per byte
// of its coded data. A header that claims more is a few bytes posing as a huge picture (only
// arithmetic coding of a picture of one colour could honestly go below, and is refused as
// well); below a megapixel any claim is cheap enough to take at its word.
constexpr std::uint64_t kPixelsPerByteAtMost = 512;
constexpr std::uint64_t kPixelsAlwaysTaken = std::uint64_t{1} << 20;

// Bytes from the start of the coded data to the end of the image: its end marker (a 0xFF in
// the data is always followed by 0 or a marker code, so the first FF D9 is it), or the end of
// the file. What follows the end marker is no part of the picture and does not count.
std::size_t CodedBytes(std::string_view bytes, std::size_t start) {
  for (std::size_t at = start; at + 1 < bytes.size(); ++at) {
    at = bytes.find('\xFF', at);
    if (at == std::string_view::npos || at + 1 >= bytes.size()) break;
    if (static_cast<unsigned char>(bytes[at + 1]) == JPEG_EOI) return at - start;
  }
  return bytes.size() - std::min(start, bytes.size());
}
constexpr JDIMENSION kRowsAtOnce = 16;

// The most one decoding may take, the image and the library's work memory together (a
// progressive file keeps 128 bytes of coefficients per block until its last scan), so that
// with the program around it a hostile file of a flat huge frame stays under half a gigabyte.
// Room for a 100-megapixel baseline photograph, a progressive one of 55 at 4:2:0 or 40 at 4:4:4.
constexpr std::uint64_t kDecodingMemoryCap = std::uint64_t{384} << 20;

Failure JpegFailure(int code) {
  return Failure(FormatText(Cp932("JPEG エラー #%d"), {std::to_string(code)}));
}

// Every scan makes the library walk all the blocks of its components, coded data or not, so a
// file of empty scans costs far more than its bytes. Ordinary progressive files have about ten
// scans, and none visits a block more than a handful of times; beyond these bounds a picture
// is refused instead of keeping the only thread of the program busy for minutes.
constexpr int kMostScans = 500;
constexpr std::uint64_t kBlockVisitsPerBlock = 32;
// Small pictures may take many visits: their scans cost little whatever they hold.
constexpr std::uint64_t kBlockVisitsAlwaysAllowed = std::uint64_t{1} << 20;

// Why a decoding was cut short by the progress monitor rather than by the library.
enum class Cut { None, Stopped, TooManyScans, TooMuchWork };

Failure CutFailure(Cut cut) {
  if (cut == Cut::TooManyScans) {
    return Failure(FormatText(Cp932("JPEG イメージのスキャンが %d 個を超えています"),
                              {std::to_string(kMostScans)}));
  }
  return Failure(Cp932("JPEG イメージの復号に手間がかかりすぎます"));
}

std::uint64_t BlocksOfTheFrame(j_decompress_ptr info) {
  std::uint64_t blocks = 0;
  for (int i = 0; i < info->num_components; ++i) {
    const jpeg_component_info& component = info->comp_info[i];
    blocks += std::uint64_t{component.width_in_blocks} * component.height_in_blocks;
  }
  return blocks;
}

// The blocks one step of the input takes at most: a row of MCUs of the scan being read.
std::uint64_t BlocksOfARowOfTheScan(j_decompress_ptr info) {
  std::uint64_t blocks = 1;
  for (int i = 0; i < info->comps_in_scan; ++i) {
    const jpeg_component_info& component = *info->cur_comp_info[i];
    blocks += std::uint64_t{component.width_in_blocks} * component.v_samp_factor;
  }
  return blocks;
}

// Called by the library before each step of its input and before each batch of output rows.
// Cuts the decoding short when a stop signal has come (the run is ending: the picture is
// not worth the wait) or when the input goes beyond the bounds above.
class WorkMonitor {
 public:
  // After the decompressor is created, which clears its pointer to a monitor.
  void Attach(j_decompress_ptr info) {
    progress_.manager.progress_monitor = Check;
    info->progress = &progress_.manager;
  }

  // From now on until Output, each step is a step of the input over all the scans.
  void CountInput(j_decompress_ptr info) {
    progress_.budget =
        std::max(kBlockVisitsAlwaysAllowed, kBlockVisitsPerBlock * BlocksOfTheFrame(info));
    progress_.counting = true;
  }
  // The rows are being produced: their work is bounded by the pixels already.
  void Output() { progress_.counting = false; }

  Cut Reason() const { return progress_.cut; }

 private:
  struct Progress {
    jpeg_progress_mgr manager{};  // first, so that the library's pointer to it finds the rest
    bool counting = false;
    std::uint64_t budget = 0;
    std::uint64_t spent = 0;
    Cut cut = Cut::None;
  };

  static void Check(j_common_ptr common) {
    const auto info = reinterpret_cast<j_decompress_ptr>(common);
    auto& progress = *reinterpret_cast<Progress*>(info->progress);
    if (StopSignals::StopRequested()) {
      CutShort(info, progress, Cut::Stopped);
    }
    if (!progress.counting) return;
    if (info->input_scan_number > kMostScans) CutShort(info, progress, Cut::TooManyScans);
    progress.spent += BlocksOfARowOfTheScan(info);
    if (progress.spent > progress.budget) CutShort(info, progress, Cut::TooMuchWork);
  }

  [[noreturn]] static void CutShort(j_decompress_ptr info, Progress& progress, Cut cut) {
    progress.cut = cut;
    (*info->err->error_exit)(reinterpret_cast<j_common_ptr>(info));
    std::abort();  // error_exit never returns
  }

  Progress progress_;
};

// A decompressor whose fatal errors jump back into Attempt instead of ending the process.
// No C++ exception ever passes through the library's frames: the failure is thrown by our
// own code once the jump has left them.
class Decompressor {
 public:
  Decompressor() {
    info_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = JumpBack;
    errors_.manager.emit_message = [](j_common_ptr, int) {};
    errors_.manager.output_message = [](j_common_ptr) {};
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
  // Safe before creation too: the library frees nothing while it has no memory manager.
  ~Decompressor() { jpeg_destroy_decompress(&info_); }

  j_decompress_ptr Info() { return &info_; }

  // Runs `step`, which calls the library and holds nothing that needs destroying (a jump
  // skips its frame). Gives the message code of a fatal error, or 0.
  template <typename Step>
  int Attempt(Step&& step) {
    if (setjmp(errors_.jump) != 0) return errors_.manager.msg_code;
    step();
    return 0;
  }

  // The first step of each use: the library's state over all the bytes.
  void Start(std::string_view bytes) {
    jpeg_create_decompress(&info_);
    jpeg_mem_src(&info_, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info_, TRUE);
  }

 private:
  struct Errors {
    jpeg_error_mgr manager;  // first, so that the library's pointer to it finds the jump
    std::jmp_buf jump;
  };

  static void JumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1);
  }

  jpeg_decompress_struct info_{};
  Errors errors_{};
};

// Settings of the decoding, then the room for the output counted against the memory cap (with
// the rows decoded at once before they are placed upright when the picture is turned). A
// preview (`scaleDenom` above 1) is made by the library's own scaling, with its fast integer
// transform, and always in colour.
void SetUpDecoding(j_decompress_ptr info, bool turned, unsigned scaleDenom = 1) {
  info->scale_num = 1;
  info->scale_denom = scaleDenom;
  info->dct_method = scaleDenom == 1 ? JDCT_FLOAT : JDCT_IFAST;
  info->do_block_smoothing = scaleDenom == 1 ? TRUE : FALSE;
  info->do_fancy_upsampling = scaleDenom == 1 ? TRUE : FALSE;
  info->buffered_image = FALSE;
  const bool grey = info->jpeg_color_space == JCS_GRAYSCALE && scaleDenom == 1;
  if (grey) {
    info->out_color_space = JCS_GRAYSCALE;
    info->quantize_colors = TRUE;
    info->desired_number_of_colors = kGreyLevels;
  } else {
    info->out_color_space = JCS_EXT_BGRA;
  }
  jpeg_calc_output_dimensions(info);
  const std::uint64_t output = pixel_image::BytesPerLine(info->output_width, grey ? 8 : 32) *
                               (info->output_height + (turned ? kRowsAtOnce : 0));
  if (!pixel_image::Fits(info->output_width, info->output_height, grey ? 8 : 32) ||
      output >= kDecodingMemoryCap) {
    ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
  }
  // No backing store: what does not fit fails with the library's own code.
  info->mem->max_memory_to_use = static_cast<long>(kDecodingMemoryCap - output);
}

QSize StoredSize(j_decompress_ptr info) {
  return {static_cast<int>(info->output_width), static_cast<int>(info->output_height)};
}

QImage ImageForOutput(j_decompress_ptr info, QSize size) {
  const int width = size.width(), height = size.height();
  if (info->out_color_space != JCS_GRAYSCALE) {
    return pixel_image::Allocate(width, height, QImage::Format_RGB32);
  }
  QImage image = pixel_image::Allocate(width, height, QImage::Format_Indexed8);
  QList<QRgb> levels;
  for (int i = 0; i < info->actual_number_of_colors; ++i) {
    const int level = info->colormap[0][i];
    levels.push_back(qRgb(level, level, level));
  }
  image.setColorTable(levels);
  return image;
}

}  // namespace

JpegHeader ReadJpegHeader(std::string_view bytes) {
  Decompressor decompressor;
  if (const int code = decompressor.Attempt([&] { decompressor.Start(bytes); })) {
    throw JpegFailure(code);
  }
  const j_decompress_ptr info = decompressor.Info();
  const std::uint64_t pixels = std::uint64_t{info->image_width} * info->image_height;
  const std::size_t dataStart = bytes.size() - info->src->bytes_in_buffer;
  if (pixels > kPixelsAlwaysTaken && pixels / kPixelsPerByteAtMost > CodedBytes(bytes, dataStart)) {
    throw JpegFailure(JERR_IMAGE_TOO_BIG);
  }
  return {static_cast<int>(info->image_width), static_cast<int>(info->image_height),
          info->jpeg_color_space == JCS_GRAYSCALE};
}

JpegDecoding DecodeJpeg(std::string_view bytes, int orientation) {
  const bool turned = orientation != 1;
  ++decodings;
  Decompressor decompressor;
  const j_decompress_ptr info = decompressor.Info();
  WorkMonitor monitor;
  // A fatal error of the library, or the monitor's cut, which jumps back the same way.
  const auto failed = [&](int code) -> std::optional<JpegDecoding> {
    if (monitor.Reason() == Cut::Stopped) return JpegDecoding{QImage(), std::nullopt, true};
    if (monitor.Reason() != Cut::None) return JpegDecoding{QImage(), CutFailure(monitor.Reason())};
    if (code != 0) return JpegDecoding{QImage(), JpegFailure(code)};
    return std::nullopt;
  };
  const int startCode = decompressor.Attempt([&] {
    decompressor.Start(bytes);
    monitor.Attach(info);
    SetUpDecoding(info, turned);
    monitor.CountInput(info);
    jpeg_start_decompress(info);
    monitor.Output();
  });
  if (std::optional<JpegDecoding> failure = failed(startCode)) return *std::move(failure);

  const QSize stored = StoredSize(info);
  QImage image, strip;
  try {
    image = ImageForOutput(info, orientation::UprightSize(stored, orientation));
    // A turned picture's rows are decoded a few at a time and then placed upright.
    if (turned) strip = ImageForOutput(info, QSize(stored.width(), kRowsAtOnce));
  } catch (const std::bad_alloc&) {
    image = QImage();
  }
  if (image.isNull() || (turned && strip.isNull())) {
    return {QImage(), JpegFailure(JERR_OUT_OF_MEMORY)};
  }
  unsigned char* const pixels = turned ? strip.bits() : image.bits();
  const auto bytesPerLine =
      static_cast<std::size_t>(turned ? strip.bytesPerLine() : image.bytesPerLine());
  const int code = decompressor.Attempt([&] {
    JSAMPROW rows[kRowsAtOnce];
    while (info->output_scanline < info->output_height) {
      const JDIMENSION first = info->output_scanline;
      const JDIMENSION count = std::min(kRowsAtOnce, info->output_height - first);
      for (JDIMENSION i = 0; i < count; ++i)
        rows[i] = pixels + (turned ? i : first + i) * bytesPerLine;
      const JDIMENSION read = jpeg_read_scanlines(info, rows, count);
      if (turned) {
        orientation::PlaceRows(pixels, strip.bytesPerLine(), static_cast<int>(first),
                               static_cast<int>(read), stored, orientation, image);
      }
      if (read == 0) break;
    }
  });
  std::optional<JpegDecoding> failure = failed(code);
  if (failure && failure->abandoned) return *std::move(failure);
  const auto decoded = static_cast<int>(info->output_scanline);
  if (decoded != stored.height()) {
    image = decoded == 0 ? QImage()
                         : image.copy(orientation::UprightPartOfRows(decoded, stored, orientation));
  }
  return {std::move(image), failure ? std::move(failure->failure) : std::nullopt};
}

QImage DecodeJpegPreview(std::string_view bytes, int longestSide) {
  Decompressor decompressor;
  const j_decompress_ptr info = decompressor.Info();
  WorkMonitor monitor;
  QImage image;
  const int startCode = decompressor.Attempt([&] {
    decompressor.Start(bytes);
    monitor.Attach(info);
    const auto longest = std::max(info->image_width, info->image_height);
    unsigned denom = 1;
    while (denom < 8 && longest / (denom * 2) >= static_cast<JDIMENSION>(longestSide))
      denom *= 2;
    SetUpDecoding(info, false, denom);
    monitor.CountInput(info);
    jpeg_start_decompress(info);
    monitor.Output();
  });
  if (startCode != 0 || monitor.Reason() != Cut::None) return {};
  try {
    image = ImageForOutput(info, StoredSize(info));
  } catch (const std::bad_alloc&) {
    return {};
  }
  if (image.isNull()) return {};
  unsigned char* const pixels = image.bits();
  const auto bytesPerLine = static_cast<std::size_t>(image.bytesPerLine());
  const int code = decompressor.Attempt([&] {
    while (info->output_scanline < info->output_height) {
      JSAMPROW row = pixels + info->output_scanline * bytesPerLine;
      if (jpeg_read_scanlines(info, &row, 1) == 0) break;
    }
  });
  const auto decoded = static_cast<int>(info->output_scanline);
  if (monitor.Reason() != Cut::None || decoded == 0) return {};
  // What the data held before an error is a preview still; the rest stays as the image began.
  if (code != 0 && decoded < image.height()) return image.copy(0, 0, image.width(), decoded);
  return image;
}

std::uint64_t JpegDecodingsSoFar() {
  return decodings;
}
