#pragma once

#include <array>
#include <cstddef>
#include <string>

// The catch log as a CSV file (RFC 4180): a header of the grid's column titles, then one record
// per entry with the grid's columns in the grid's order, dates as YYYY/MM/DD. The file is UTF-8
// with a byte-order mark, or the program's own CP932 bytes.
namespace csv {

enum class Encoding { Utf8, ShiftJis };

struct Column {
  const char* field;       // the record store's field
  const char* title;       // the grid's title, as a UTF-8 literal
  std::size_t inputLimit;  // bytes the entry input takes; 0 for the date, which has none
};

inline constexpr std::size_t kColumnCount = 7;
inline constexpr std::array<Column, kColumnCount> kColumns{{
    {"Date", "日付", 0},
    {"Weather", "天候", 20},
    {"Name", "名称", 40},
    {"Size", "サイズ", 10},
    {"Place", "場所", 40},
    {"Memo", "メモ", 200},
    {"PicName", "画像名", 20},
}};
inline constexpr std::size_t kDateColumn = 0;
inline constexpr std::size_t kMemoColumn = 5;

// The titles in CP932, in column order.
const std::array<std::string, kColumnCount>& Titles();

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace csv
