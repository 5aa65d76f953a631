#pragma once

#include <QSize>

#include <cstdint>
#include <string_view>

// What the readers of the photo kinds phones and apps write (HEIF, PNG, WebP) share: the
// largest photo they decode and the failures, which name the file.
namespace photo_decoding {

// The most pixels a PNG or WebP photo may have: above the 48 megapixels of the largest phone
// photos, and small enough that one decoding, the image and the libraries' work memory
// together, stays under 384 MB (about 4.3 bytes a pixel at the peak) and, on an ordinary
// machine, within a second.
inline constexpr std::int64_t kMostPixels = 50'000'000;

// The most pixels of a HEIF photo: libheif holds the coded picture, its upright copy and the
// RGB image at once, about 10.5 bytes a pixel at the peak, so that 35 megapixels stay under
// 384 MB. The 48-megapixel photos of the largest phones are refused.
inline constexpr std::int64_t kMostHeifPixels = 35'000'000;

// "画像ファイル %s は壊れているか, 読めない形式です" with the path as passed in.
[[noreturn]] void Damaged(std::string_view path);

// "画像ファイル %s は大きすぎるため表示できません（%d 万画素まで）" with the bound.
[[noreturn]] void TooLarge(std::string_view path, std::int64_t mostPixels);

// "画像ファイル %s は画素数に比べてデータが少なすぎるため表示できません".
[[noreturn]] void TooLittleData(std::string_view path);

// Fails as damaged for an empty size, as too large beyond `mostPixels`.
void CheckSize(QSize size, std::string_view path, std::int64_t mostPixels = kMostPixels);

}  // namespace photo_decoding
