#pragma once

#include <array>
#include <string>
#include <vector>

#include "storage/CsvForm.h"
#include "storage/CsvReader.h"

class RecordStore;

namespace csv {

enum class Verdict {
  Add,        // a new entry
  Duplicate,  // the log already holds an entry with the same values
  Problem,    // cannot be added as it stands
};

// An entry's texts in the grid's order (CP932).
using EntryTexts = std::array<std::string, kColumnCount>;

struct RowCheck {
  Verdict verdict = Verdict::Add;
  std::string problem;  // CP932, for Problem and Duplicate
};

struct ImportPlan {
  std::array<int, kColumnCount> columnOf{};  // the file's column of each column, or -1
  std::vector<RowCheck> checks;              // one per record of the table, in its order
  int additions = 0;
  int duplicates = 0;
  int problems = 0;
};

// Checks every record against the open catch log as 追加 would write it: the columns match by
// title; a record is a problem when its values do not line up with the header, it has a value
// under a title that is no column, all its values are empty as the log would keep them, its date is
// no date, a value has a character CP932 lacks or more bytes than the entry input or the data
// file's field takes. A record whose values the log already holds, as the log would hold them, is a
// duplicate: each entry of the log answers for one such record. Fails when the log lacks one of the
// seven fields.
ImportPlan CheckImport(const CsvTable& table, const RecordStore& store);

// The texts of a record as the entry inputs would carry them.
EntryTexts EntryOf(const ImportPlan& plan, const CsvTable& table, const Record& record);

}  // namespace csv
