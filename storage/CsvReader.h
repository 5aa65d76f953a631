#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/CsvForm.h"

namespace csv {

// Bounds that keep any input, however hostile, to memory and time in proportion to a catch log.
inline constexpr std::size_t kLargestFile = 256u << 20;
inline constexpr std::size_t kMostRecords = 3'000'000;
// A value is kept up to this many CP932 bytes, far beyond any input's limit even when the
// export wrote it as a formula (a line break then takes 9 bytes); a longer one is marked cut,
// so that a line of a hundred megabytes costs no more than a short one.
inline constexpr std::size_t kLongestValue = 2048;
// Values of a record beyond this many are counted, not kept.
inline constexpr std::size_t kMostValues = 64;

// One record of the file after the header: its values in CP932, in the file's column order.
struct Record {
  int line = 0;                // the file's line on which it starts, from 1
  std::size_t valueCount = 0;  // values the record has, kept or not
  std::size_t firstValue = 0;  // index of its first kept value in the table
  std::size_t keptValues = 0;
  int cutValue = -1;  // column of the first value longer than kLongestValue, or -1
  // Bit c set: the value of column c has a character that CP932 lacks, kept escaped so that the
  // preview shows it (cp932::Unwritable::Escape); such a value is never to be stored.
  std::uint64_t unwritableValues = 0;
  // Bit c set: a character of column c's value was written as the code page's look-alike.
  std::uint64_t changedValues = 0;
};
static_assert(kMostValues <= 64, "a bit for each kept value");

class CsvTable {
 public:
  Encoding encoding = Encoding::Utf8;
  std::vector<std::string> header;  // titles in CP932, blanks around them removed
  std::vector<Record> records;

  std::string_view Value(const Record& record, std::size_t column) const;

  // The reader's side: adds the next kept value of the record being read.
  void AddValue(std::string_view text);

 private:
  std::string text_;                 // every kept value, back to back
  std::vector<std::uint64_t> ends_;  // where each kept value ends in text_
};

// Reads CSV text: UTF-8 with or without a byte-order mark, or CP932, told apart by content.
// Blank lines are skipped; records may end in CR LF, LF or CR. Fails with a message in Japanese
// for input that is no CSV text: NUL bytes, text in neither encoding, a quote left open, text
// after a closing quote, too many records, no known title in the first line. `progress` is told
// of the bytes read so far now and then.
CsvTable ReadCsv(std::string_view bytes,
                 const std::function<void(std::size_t done, std::size_t total)>& progress = {});

// Reads the file whole, refusing one longer than kLargestFile before reading it.
CsvTable ReadCsvFile(std::string_view path,
                     const std::function<void(std::size_t done, std::size_t total)>& progress = {});

}  // namespace csv
