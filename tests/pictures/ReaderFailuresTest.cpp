/*
 * Loads broken, empty, unopenable and oversized files into a PictureControl's picture and checks
 * the failure message each one gives, and that the picture loaded before survives. Each fixture
 * pairs a file name, whose extension picks the reader, with its bytes and the expected message in
 * UTF-8, which is converted with Cp932 before comparing. FailureText runs a load and returns its
 * failure's message, or "(no failure)" when the load succeeds. A last test reads this process's
 * open descriptors to check that loading keeps no file open.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pictures/PictureControl.h"
#include "pictures/PictureLoader.h"
#include "platform/MessageText.h"
#include "tests/pictures/PictureTestSupport.h"
#include "tests/support/FailureText.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace picture_test;

struct Fixture {
  std::string name, bytes, message;  // message in UTF-8
};

// A 2 x 1 bitmap shown before each failing load.
const std::string kShownBefore = BitmapFile(2, 1, 24, Bytes({0, 0, 255, 0, 255, 0, 0, 0}));

// The planes field sits at byte 26 of what BitmapFile writes: 14 bytes of file header, then the
// header size, width and height at 4 bytes each.
std::string PlaneCount(int planes) {
  std::string file = BitmapFile(1, 1, 24, std::string(4, '\0'));
  file.replace(26, 2, U16(planes));
  return file;
}

TEST(ReaderFailures, EachReaderFailsWithItsMessageAndTheOldPictureStays) {
  const std::string header = BitmapFile(1, 1, 24, std::string(4, '\0'));
  // The whole 1 x 1 file is cut at 10 bytes, at 30 and one byte short of its end for the three
  // read errors. The huge files carry no pixels: 100000 x 100000 at 3 bytes a pixel would need 3 x
  // 10^10 bytes, and one row 300000000 wide would need 9 x 10^8, so both fail allocating.
  const Fixture fixtures[] = {
      {"text.bmp", "not a picture, only some text\r\n", "ビットマップイメージが不正です"},
      {"short.bmp", header.substr(0, 10), "ストリームからの読み込みエラー"},
      {"header.bmp", header.substr(0, 30), "ストリームからの読み込みエラー"},
      {"pixels.bmp", header.substr(0, header.size() - 1), "ストリームからの読み込みエラー"},
      {"planes.bmp", PlaneCount(2), "ビットマップイメージが不正です"},
      {"depth.bmp", BitmapFile(1, 1, 2, std::string(4, '\0')), "ビットマップイメージが不正です"},
      {"huge.bmp", BitmapFile(100000, 100000, 24, ""),
       "System Error.  Code: 12.\r\nCannot allocate memory"},
      {"oneline.bmp", BitmapFile(300000000, 1, 24, ""),
       "System Error.  Code: 12.\r\nCannot allocate memory"},
      {"text.jpeg", "not a picture, only some text\r\n", "JPEG エラー #53"},
      {"soi.jpg", Bytes({0xFF, 0xD8}), "JPEG エラー #51"},
      {"short.ico", Bytes({0, 0, 1}), "ストリームからの読み込みエラー"},
      {"empty.ico", "", "ストリームからの読み込みエラー"},
      {"cursor.ico", Bytes({0, 0, 2, 0, 0, 0}), "アイコンイメージが不正です"},
      {"text.wmf", "not a picture, only some text\r\n", "メタファイルが不正です"},
      {"short.wmf", Bytes({0xD7, 0xCD, 0xC6, 0x9A, 0, 0}), "ストリームからの読み込みエラー"},
      {"sum.wmf", U32(0x9AC6CDD7) + std::string(18, '\0') + std::string(18, '\x01'),
       "メタファイルが不正です"},
      {"text.emf", std::string(200, 'x'), "メタファイルが不正です"},
      {"tai.GIF", "", "拡張子 .GIF の画像形式は処理できません"},
  };
  const TempFolder folder;
  folder.Write("before.bmp", kShownBefore);
  for (const Fixture& f : fixtures) {
    folder.Write(f.name, f.bytes);
    // A fresh control each time, loaded with the 2 x 1 bitmap so that a failed load can be seen to
    // keep it.
    PictureControl control;
    control.Picture().LoadFromFile(folder.Path("before.bmp"));
    EXPECT_EQ(FailureText([&] { control.Picture().LoadFromFile(folder.Path(f.name)); }),
              Cp932(f.message))
        << f.name;
    EXPECT_EQ(control.Picture().Width(), 2) << f.name;
    EXPECT_EQ(control.Picture().Height(), 1) << f.name;
  }
}

TEST(ReaderFailures, AFileThatCannotBeOpenedIsNamedAsPassed) {
  const TempFolder folder;
  PictureControl control;
  for (const std::string name : {"none.jpeg", "none.bmp", "folder.ico"}) {
    const std::string path = folder.Path(name);
    // A folder named like an icon cannot be opened as a file either.
    if (name == "folder.ico") std::filesystem::create_directory(path);
    EXPECT_EQ(FailureText([&] { control.Picture().LoadFromFile(path); }),
              Cp932("ファイル ") + path + Cp932(" は開けません"));
  }
  // No failed open leaves a picture behind.
  EXPECT_TRUE(control.Picture().Empty());
}

TEST(ReaderFailures, EmptyFilesOfSomeKindsLoadAsEmptyPictures) {
  const Fixture fixtures[] = {
      {"empty.bmp", "", ""},
      {"empty.jpg", "", ""},
      {"none.ico", Bytes({0, 0, 1, 0, 0, 0}), ""},
      {"type0.ico", Bytes({0, 0, 0, 0, 0, 0}), ""},
  };
  const TempFolder folder;
  for (const Fixture& f : fixtures) {
    folder.Write(f.name, f.bytes);
    PictureControl control;
    EXPECT_EQ(FailureText([&] { control.Picture().LoadFromFile(folder.Path(f.name)); }),
              "(no failure)")
        << f.name;
    // Empty() is false yet the size is 0 x 0: these loads give a picture with no pixels, which is
    // not the same as no picture.
    EXPECT_FALSE(control.Picture().Empty()) << f.name;
    EXPECT_EQ(control.Picture().Width(), 0) << f.name;
    EXPECT_EQ(control.Picture().Height(), 0) << f.name;
  }
}

TEST(ReaderFailures, AFileLongerThanAnyPictureIsRefusedBeforeItIsRead) {
  // Sparse files, each a valid picture's start followed by a hole: reading one would take
  // the whole length in memory.
  const std::uint64_t kLonger = kLargestPictureFile + 1, kThreeGigabytes = 3ULL << 30;
  const std::pair<std::string, std::uint64_t> fixtures[] = {
      {"tai.jpg", kLonger}, {"tai.jpg", kThreeGigabytes}, {"tai.bmp", kLonger},
      {"tai.ico", kLonger}, {"tai.wmf", kLonger},         {"tai.emf", kLonger},
  };
  const TempFolder folder;
  folder.Write("before.bmp", kShownBefore);
  for (const auto& [name, length] : fixtures) {
    folder.Write(name, Bytes({0xFF, 0xD8, 0xFF}) + kShownBefore);
    // Extending the file leaves the rest as a hole, so the test needs no real disk space for it.
    std::filesystem::resize_file(folder.Path(name), length);
    PictureControl control;
    control.Picture().LoadFromFile(folder.Path("before.bmp"));
    EXPECT_EQ(FailureText([&] { control.Picture().LoadFromFile(folder.Path(name)); }),
              Cp932("ファイル ") + folder.Path(name) + Cp932(" は開けません"))
        << name << " " << length;
    EXPECT_EQ(control.Picture().Width(), 2) << name;
    // Removed before the next fixture, which may reuse the name at another length.
    std::filesystem::remove(folder.Path(name));
  }
}

// Whether any descriptor of this process refers to `path`.
bool HeldOpen(const std::string& path) {
  // Each entry of /proc/self/fd is a link to what that descriptor refers to.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    // A link that cannot be read gives an empty path, which matches nothing, instead of ending the
    // search.
    if (std::filesystem::read_symlink(entry.path(), ignored) == path) return true;
  }
  return false;
}

TEST(ReaderFailures, ALoadedPictureKeepsNoFileOpen) {
  const TempFolder folder;
  folder.Write("tai.bmp", kShownBefore);
  folder.Write("tai.jpg", Bytes({0xFF, 0xD8, 0xFF}));
  folder.Write("tai.ico", Bytes({0, 0, 1, 0, 0, 0}));
  PictureControl control;
  for (const std::string name : {"tai.bmp", "tai.jpg", "tai.ico"}) {
    const std::string path = folder.Path(name);
    // Success or failure of the load does not matter here: FailureText catches any failure, and
    // the check is only that no descriptor stays open.
    FailureText([&] { control.Picture().LoadFromFile(path); });
    EXPECT_FALSE(HeldOpen(path)) << name;
  }
}

}  // namespace
