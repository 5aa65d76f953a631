#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/CsvForm.h"

class RecordStore;

namespace csv {

// Day numbers (see platform/Calendar.h), both ends included.
struct DayRange {
  int first = 0;
  int last = 0;
};

struct ExportText {
  std::string bytes;
  int entries = 0;
};

// The CSV text of the store's entries in store order, those dated within `range` when one is
// given (entries without a date are then left out). Values a spreadsheet would run as a
// formula are written guarded (storage/CsvFormula.h). Fails, naming the entry, when a text has
// no UTF-8 form (only possible for bytes that are no CP932 character).
ExportText MakeCsv(const RecordStore& store, Encoding encoding,
                   std::optional<DayRange> range = std::nullopt);

// Writes the CSV text to `path` the way the catch log is saved: a temporary file beside it,
// flushed and renamed over it, so that a failure leaves any previous file as it was.
void WriteCsvFile(std::string_view path, std::string_view bytes);

}  // namespace csv
