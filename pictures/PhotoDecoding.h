#pragma once

#include <QSize>

#include <cstdint>
#include <string_view>

// What the readers of the photo kinds phones and apps write (HEIF, PNG, WebP) share: the
// largest photo they decode and the failures, which name the file.
namespace photo_decoding {

// The most pixels such a photo may have: above the 48 megapixels of the largest phone photos,
// and small enough that one decoding, the image and the libraries' work memory together,
// stays under 384 MB and within a second on an ordinary machine.
inline constexpr std::int64_t kMostPixels = 50'000'000;

// "画像ファイル %s は壊れているか, 読めない形式です" with the path as passed in.
[[noreturn]] void Damaged(std::string_view path);

// "画像ファイル %s は大きすぎるため表示できません（5000 万画素まで）".
[[noreturn]] void TooLarge(std::string_view path);

// Fails as damaged for an empty size, as too large beyond `mostPixels`.
void CheckSize(QSize size, std::string_view path, std::int64_t mostPixels = kMostPixels);

}  // namespace photo_decoding
