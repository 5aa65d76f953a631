/*
 * Builds the failures that the photo readers throw, each message naming the file's path. CheckSize
 * refuses an empty or oversized picture before any decoding.
 */
#include "pictures/PhotoDecoding.h"

#include <string>

#include "platform/Failure.h"
#include "platform/MessageText.h"

namespace photo_decoding {

void Damaged(std::string_view path) {
  throw Failure(FormatText(Cp932("画像ファイル %s は壊れているか, 読めない形式です"), {path}));
}

void TooLarge(std::string_view path, std::int64_t mostPixels) {
  throw Failure(FormatText(Cp932("画像ファイル %s は大きすぎるため表示できません（%s 万画素まで）"),
                           {path, std::to_string(mostPixels / 10'000)}));
}

void TooLittleData(std::string_view path) {
  throw Failure(FormatText(
      Cp932("画像ファイル %s は画素数に比べてデータが少なすぎるため表示できません"), {path}));
}

void CheckSize(QSize size, std::string_view path, std::int64_t mostPixels) {
  if (size.width() <= 0 || size.height() <= 0) Damaged(path);
  // A 64-bit product, so large sides cannot overflow int.
  if (std::int64_t{size.width()} * size.height() > mostPixels) TooLarge(path, mostPixels);
}

}  // namespace photo_decoding
