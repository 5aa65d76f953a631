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
  // CP932: what is wrong (Problem), that the log holds it (Duplicate), and in any row which
  // values had a character written as the code page's look-alike.
  std::string explanation;
};

struct ImportPlan {
  std::array<int, kColumnCount> columnOf{};  // the file's column of each column, or -1
  std::vector<RowCheck> checks;              // one per record of the table, in its order
  int additions = 0;
  int duplicates = 0;
  int problems = 0;
  std::string leftOutColumns;  // CP932: which columns holding values are not read; or empty
};

// Checks every record against the open catch log as 追加 would write it: the columns match by
// title, and the values of other columns are left out (the plan says which); a record is a
// problem when its values do not line up with the header, all its values are empty as the log
// would keep them, its date is no date or has no four-digit year (csv::ReadDate), a value has a
// character CP932 lacks (every such column named) or more bytes than the entry input or the data
// file's field takes. A record whose values the log already holds, as the log would hold them,
// is a duplicate: each entry of the log answers for one such record. Fails when the log lacks
// one of the seven fields.
ImportPlan CheckImport(const CsvTable& table, const RecordStore& store);

// The texts of a record as the entry inputs would carry them: the date in the short date
// format, a memo's line breaks as CR LF, and values the export guarded as formulas unguarded.
EntryTexts EntryOf(const ImportPlan& plan, const CsvTable& table, const Record& record);

}  // namespace csv
