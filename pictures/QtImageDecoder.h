#pragma once

#include <QImage>

#include <string_view>

// A PNG or WebP file (`format` "png" or "webp") through Qt's image readers, pixels as stored
// (an orientation the file may carry is not applied), into 32-bit RGB with transparency
// dropped. The size is checked before the pixels are read; fails with the messages of
// photo_decoding, naming `path`.
QImage DecodeWithQtReader(std::string_view bytes, const char* format, std::string_view path);
