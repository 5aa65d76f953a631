#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "pictures/LoadedPicture.h"
#include "pictures/PixelImage.h"

// The longest picture file that is read at all: the pixels of the largest picture the
// readers accept (a bitmap of 32-bit pixels up to the pixel memory cap) with room for its
// headers and palette. A longer file is refused before a byte of it is read, as a file that
// cannot be opened, so that no file can make the program take more memory than a picture may.
inline constexpr std::size_t kLargestPictureFile = pixel_image::kMemoryCap + (std::size_t{1} << 20);

// Reads the file at `path` whole, as the picture kind its extension selects, and closes it.
// Fails with "拡張子 .%s の画像形式は処理できません" (no file opened),
// "ファイル %s は開けません" (also for a file longer than kLargestPictureFile), the failure of
// the kind's reader, or the memory shortage's when a shorter file does not fit in memory.
std::unique_ptr<LoadedPicture> LoadPicture(std::string_view path);
