/*
 * Checks PictureKindOf, which picks a picture kind from the extension of a path regardless of
 * letter case, and which throws a failure naming the extension as written when no kind matches.
 */
#include <gtest/gtest.h>

#include "pictures/PictureKinds.h"
#include "platform/MessageText.h"
#include "tests/support/FailureText.h"

TEST(PictureKinds, ExtensionSelectsTheKindInAnyLetterCase) {
  struct Case {
    std::string path;
    PictureKind kind;
  };
  const Case cases[] = {
      {"/p/Tai.JPG", PictureKind::Jpeg},        {"/p/tai.Jpeg", PictureKind::Jpeg},
      {"/p/a.bmp", PictureKind::Bitmap},        {"/p/a.ICO", PictureKind::Icon},
      {"/p/a.wmf", PictureKind::Metafile},      {"/p/a.Emf", PictureKind::Metafile},
      {Cp932("/p/ソ.jpeg"), PictureKind::Jpeg}, {"/p/IMG_0001.HEIC", PictureKind::Heif},
      {"/p/a.heif", PictureKind::Heif},         {"/p/Screenshot.Png", PictureKind::Png},
      {"/p/a.WEBP", PictureKind::WebP},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PictureKindOf(c.path), c.kind) << c.path;
}

TEST(PictureKinds, AnUnknownExtensionFailsWithItAsWritten) {
  struct Case {
    std::string path, extension;
  };
  // Only a dot in the file name itself counts: a dot in a folder name, a trailing slash or a dot
  // ending the name gives an empty extension, and jpeg.bak is read as bak.
  const Case cases[] = {
      {"/p/tai.jpeg.bak", "bak"},
      {"/p/Tai.GIF", "GIF"},
      {"/p/Tai.heics", "heics"},
      {"/p/Pic.Data/tai", ""},
      {"/p/PicData/", ""},
      {"", ""},
      {"/p/a.", ""},
  };
  for (const auto& c : cases) {
    // FailureText runs the call and returns the message of the failure it throws.
    EXPECT_EQ(FailureText([&] { PictureKindOf(c.path); }),
              Cp932("拡張子 .") + c.extension + Cp932(" の画像形式は処理できません"))
        << c.path;
  }
}
