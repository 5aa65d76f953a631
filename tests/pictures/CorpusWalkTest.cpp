/*
 * Loads every file of an external picture corpus into a PictureControl and checks the result
 * against that file's row in EXPECTED.tsv. Each row holds a path, a kind, an expected outcome and
 * a reason. Each file is loaded into a control that already shows a 3x2 bitmap, the control is
 * drawn, and the result is summed up as an Outcome. Mismatch compares that Outcome with the row,
 * and Described renders it for the failure message. Failure texts stay in CP932, so expected texts
 * pass through Cp932 before comparing. The fixture skips when the corpus is absent and writes the
 * old bitmap into a scratch folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "pictures/PictureControl.h"
#include "platform/CodePage.h"
#include "platform/MessageText.h"
#include "tests/pictures/PictureTestSupport.h"
#include "tests/support/FailureText.h"
#include "tests/support/TempFolder.h"

// Every file of the shared picture corpus, loaded and drawn as its EXPECTED.tsv row says.
namespace {

using namespace picture_test;

// A path the build supplies as the PICTURE_CORPUS macro.
const std::filesystem::path kCorpus = PICTURE_CORPUS;

struct Row {
  std::string path, kind, expected, reason;  // UTF-8, as in the table
};

// Skips the header line and splits each line on every tab, the last field being what follows the
// final tab. Rows with fewer than four fields are dropped, and extra fields are ignored. A missing
// table gives no rows, which the count assertion then catches.
std::vector<Row> ReadRows() {
  std::ifstream table(kCorpus / "EXPECTED.tsv");
  std::vector<Row> rows;
  std::string line;
  std::getline(table, line);  // the header
  while (std::getline(table, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    if (fields.size() >= 4) rows.push_back({fields[0], fields[1], fields[2], fields[3]});
  }
  return rows;
}

// What loading and drawing one file came to: the failure at load, else the failure at the
// drawing, else nothing; the size reported after the drawing.
struct Outcome {
  std::string loadFailure, drawFailure;  // CP932; empty when none
  QSize size;
  // Judged only by the size after loading: a result of 3x2 counts as the old picture.
  bool keptOldPicture = false;
  std::size_t reports = 0;
};

// Three by two pixels at 24 bits; the 24 zero bytes are two rows of 9 pixel bytes, each padded to
// 12.
const std::string kOldPicture = BitmapFile(3, 2, 24, std::string(24, '\0'));

Outcome LoadAndDraw(const TempFolder& scratch, const std::string& path) {
  ReportedFailures reported;
  PictureControl control;
  // Stretching, proportional and centred in a fixed area, so drawing scales the picture.
  control.resize(512, 346);
  control.SetStretch(true);
  control.SetProportional(true);
  control.SetCenter(true);
  // The old picture is in place first, so a failed load can be checked for leaving it shown.
  control.Picture().LoadFromFile(scratch.Path("old.bmp"));
  Outcome outcome;
  // FailureText yields "(no failure)" when the load raises nothing.
  const std::string failure = FailureText([&] { control.Picture().LoadFromFile(path); });
  if (failure != "(no failure)") outcome.loadFailure = failure;
  // Messages reported while drawing are collected by reported, which outlives the control; only
  // the first one is kept as the drawing failure.
  Shown(control);
  outcome.reports = reported.Messages().size();
  if (outcome.reports > 0) outcome.drawFailure = reported.Messages()[0];
  outcome.size = QSize(control.Picture().Width(), control.Picture().Height());
  outcome.keptOldPicture = outcome.size == QSize(3, 2);
  return outcome;
}

// The size the reason gives for a bitmap or a JPEG image ("127x64"), if any; upright, so that
// a JPEG whose Exif orientation lays it on its side (5 to 8) has its sides exchanged.
std::optional<QSize> StatedSize(const Row& row) {
  if (row.kind != "bitmap" && row.kind != "jpeg") return std::nullopt;
  std::smatch match;
  // Takes the first NxM in the reason: "127x64" gives 127x64. With "EXIF orientation 6" also
  // present, it gives 64x127.
  if (!std::regex_search(row.reason, match, std::regex("(\\d+)x(\\d+)"))) return std::nullopt;
  const QSize stored(std::stoi(match[1]), std::stoi(match[2]));
  const bool onItsSide = std::regex_search(row.reason, std::regex("EXIF orientation [5-8]"));
  return onItsSide ? stored.transposed() : stored;
}

// Empty when the outcome is what the row expects, else what went wrong.
std::string Mismatch(const Row& row, const Outcome& outcome) {
  // These two checks come first, so they fail every row, "either" included.
  if (outcome.reports > 1) return "reported more than once";
  if (!outcome.loadFailure.empty() && !outcome.keptOldPicture) return "old picture lost";
  const std::string& expected = row.expected;
  const std::string failDraw = "ok-load, fail-draw (";
  if (expected == "either") return "";
  if (expected == "ok") {
    if (!outcome.loadFailure.empty() || !outcome.drawFailure.empty()) return "failed";
    const auto size = StatedSize(row);
    if (size && *size != outcome.size) return "wrong size";
    return "";
  }
  if (expected.starts_with(failDraw)) {
    if (!outcome.loadFailure.empty()) return "failed at load";
    // Strips the prefix and the closing parenthesis: "ok-load, fail-draw (abc*)" leaves "abc*". A
    // trailing star then asks only for a matching start.
    std::string message = expected.substr(failDraw.size(), expected.size() - failDraw.size() - 1);
    if (message.ends_with("*")) {
      message.pop_back();
      if (!outcome.drawFailure.starts_with(Cp932(message))) return "wrong drawing failure";
    } else if (outcome.drawFailure != Cp932(message)) {
      return "wrong drawing failure";
    }
    // A reason saying no rows were decoded requires the drawing to leave an empty size.
    if (row.reason.find("after 0 row(s)") != std::string::npos && !outcome.size.isEmpty()) {
      return "kept pixels that were never decoded";
    }
    return "";
  }
  // Any other expectation is the exact load failure text.
  return outcome.loadFailure == Cp932(expected) ? "" : "wrong load outcome";
}

std::string Described(const Outcome& outcome) {
  // Falls back to the raw bytes when they do not convert.
  const auto shown = [](const std::string& text) { return cp932::ToUtf8(text).value_or(text); };
  return "load [" + shown(outcome.loadFailure) + "] draw [" + shown(outcome.drawFailure) +
         "] size " + std::to_string(outcome.size.width()) + "x" +
         std::to_string(outcome.size.height());
}

class PictureCorpus : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kCorpus / "EXPECTED.tsv")) {
      // Skipping in SetUp also skips the test body.
      GTEST_SKIP() << "no picture corpus at " << kCorpus.string();
    }
    scratch_.Write("old.bmp", kOldPicture);
  }

  TempFolder scratch_;
};

// JPEG files whose frame claims far more pixels than their coded data could hold (crash tests
// of 613 bytes claiming megapixels; a photo's metadata followed by 2 bytes of coded data): the
// loader refuses every such claim before allocating anything of its size.
const std::set<std::string> kImplausibleClaims = {
    "jpeg-decoder/crashtest/images/imagetestsuite/194531363df5b73f59c4c0517422f917.jpg",
    "jpeg-decoder/crashtest/images/imagetestsuite/46f5d9c1b0fe352353688f736e5617b6.jpg",
    "jpeg-decoder/crashtest/images/imagetestsuite/5baad44ca4702949724234e35c5bb341.jpg",
    "jpeg-decoder/crashtest/images/imagetestsuite/6903d4538fd33c8fd0ded32cb30d618e.jpg",
    "jpeg-decoder/crashtest/images/imagetestsuite/8e5e74dbf9b68a322fbb9512db837329.jpg",
    "jpeg-decoder/crashtest/images/imagetestsuite/eecb78b937a7c5f04aae2f5b0f5b5acc.jpg",
    "jpeg-decoder/crashtest/images/imagetestsuite/f8e19feecd246156b5d7e79efc455e99.jpg",
    "pillow/ultrahdr.jpg",
};

TEST_F(PictureCorpus, EveryFileEndsInAPictureOrItsFailure) {
  const std::vector<Row> rows = ReadRows();
  // The exact count confirms that the whole table was read.
  ASSERT_EQ(rows.size(), 897u);
  for (Row row : rows) {
    // The row is a copy, so the expectation can be overridden for these files alone.
    if (kImplausibleClaims.contains(row.path)) row.expected = "JPEG エラー #41";
    const Outcome outcome = LoadAndDraw(scratch_, (kCorpus / row.path).lexically_normal().string());
    const std::string mismatch = Mismatch(row, outcome);
    EXPECT_EQ(mismatch, "") << row.path << ": expected " << row.expected << "; got "
                            << Described(outcome);
  }
}

TEST_F(PictureCorpus, CopiesUnderOtherNamesAreReadByTheirNewNames) {
  struct Case {
    std::string from, to;
    std::size_t bytes;  // 0: all
    std::string expected;
  };
  const Case cases[] = {
      {"pillow/deerstalker.cur", "x.ico", 0, "アイコンイメージが不正です"},
      {"pillow/no_cursors.cur", "y.ico", 0, "アイコンイメージが不正です"},
      {"pillow/clipboard.dib", "x.bmp", 0, "ビットマップイメージが不正です"},
      {"bmpsuite/g/rgb24.bmp", "short.bmp", 10, "ストリームからの読み込みエラー"},
      {"pillow/hopper.ico", "short.ico", 3, "ストリームからの読み込みエラー"},
      {"jpeg-decoder/crashtest/images/empty.jpg", "empty.bmp", 0, "ok 0x0"},
      {"jpeg-decoder/crashtest/images/empty.jpg", "empty.ico", 0, "ストリームからの読み込みエラー"},
      {"libuemf/test_libuemf_ref.emf", "enhanced.wmf", 0, "ok"},
      {"pillow/drawing.wmf", "placeable.emf", 0, "ok"},
      {"bmpsuite/g/rgb24.bmp", "RGB.BMP", 0, "ok 127x64"},
      {"pillow/hopper.jpg", "HOPPER.JPG", 0, "ok 128x128"},
      {"pillow/hopper.jpg", "hopper.Jpeg", 0, "ok 128x128"},
      {"bmpsuite/g/rgb24.bmp", "x.GIF", 0, "拡張子 .GIF の画像形式は処理できません"},
      {"bmpsuite/g/rgb24.bmp", "x.jpeg.bak", 0, "拡張子 .bak の画像形式は処理できません"},
      {"bmpsuite/g/rgb24.bmp", "noextension", 0, "拡張子 . の画像形式は処理できません"},
  };
  for (const Case& c : cases) {
    std::ifstream in(kCorpus / c.from, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Keeps only the first bytes: 10 for the shortened bitmap, 3 for the icon.
    if (c.bytes != 0) bytes.resize(c.bytes);
    scratch_.Write(c.to, bytes);
    const Outcome outcome = LoadAndDraw(scratch_, scratch_.Path(c.to));
    if (c.expected.starts_with("ok")) {
      EXPECT_EQ(outcome.loadFailure + outcome.drawFailure, "") << c.to;
      // A row of kind "bitmap" lets StatedSize parse "ok 127x64" or "ok 0x0". A bare "ok" gives no
      // size, so only the absence of failures is checked.
      const auto size = StatedSize({"", "bitmap", "", c.expected});
      if (size) {
        EXPECT_EQ(outcome.size, *size) << c.to;
      }
    } else {
      EXPECT_EQ(outcome.loadFailure, Cp932(c.expected)) << c.to;
      // Every failing case must also leave the 3x2 picture in place.
      EXPECT_TRUE(outcome.keptOldPicture) << c.to;
    }
  }
  // The expected message holds the path bytes unconverted between two converted pieces of text.
  const std::string missing = scratch_.Path("none.jpeg");
  EXPECT_EQ(LoadAndDraw(scratch_, missing).loadFailure,
            Cp932("ファイル ") + missing + Cp932(" は開けません"));
}

}  // namespace
