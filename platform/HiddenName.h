#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace files {

// The longest file name the system takes, in bytes of its UTF-8 form.
constexpr std::size_t kLongestFileName = 255;

// A name made from a data file's name (UTF-8, without folder): `before` + name + `after`
// when that fits the file-name limit with `reserve` bytes to spare, else a short form of the
// same parts, the name cut at a character and followed by "~" and sixteen hex digits of a hash
// of the whole name, so that every data file still has one name of its own, the same in
// every run.
std::string FittingName(std::string_view name, std::string_view before, std::string_view after,
                        std::size_t reserve = 0);

// The same beside a CP932 data file path: the CP932 path of the hidden file
// "." + name + `after` (or its short form) in the data file's folder. A name without a form
// on disk keeps the long form, which names no file either.
std::string HiddenSiblingPath(std::string_view dataPath, std::string_view after,
                              std::size_t reserve = 0);

}  // namespace files
