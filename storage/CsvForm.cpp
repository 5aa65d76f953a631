/*
 * Converts the column titles to CP932 once, on first use, and returns the same array after that.
 */
#include "storage/CsvForm.h"

#include "platform/MessageText.h"

namespace csv {

const std::array<std::string, kColumnCount>& Titles() {
  static const std::array<std::string, kColumnCount> titles = [] {
    std::array<std::string, kColumnCount> made;
    for (std::size_t c = 0; c < kColumnCount; ++c)
      made[c] = Cp932(kColumns[c].title);
    return made;
  }();
  return titles;
}

}  // namespace csv
