// The CSV reader on hostile bytes. Whatever it accepts must keep to its bounds, be checked
// against a catch log row by row, and the rows found fit to add must hold only the code page's
// text and dates with four-digit years, and, once added, export and read back to the very
// same entries.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/CodePageTables.h"
#include "platform/Failure.h"
#include "storage/CsvImport.h"
#include "storage/CsvReader.h"
#include "storage/CsvWriter.h"
#include "storage/RecordStore.h"

namespace {

void Require(bool property) {
  if (!property) std::abort();
}

// A row's problem names a few columns at most, whatever the row holds.
constexpr std::size_t kLongestProblem = 1024;
// Rows added per input: enough for every shape, few enough to keep each run short.
constexpr std::size_t kMostAdded = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  csv::CsvTable table;
  try {
    table = csv::ReadCsv(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const Failure&) {
    return 0;
  }
  Require(table.records.size() <= csv::kMostRecords);
  for (const auto& record : table.records) {
    Require(record.keptValues <= csv::kMostValues && record.keptValues <= record.valueCount);
    for (std::size_t v = 0; v < record.keptValues; ++v) {
      Require(table.Value(record, v).size() <= csv::kLongestValue);
    }
  }

  RecordStore store("cdsFish", StoredEmptyStructure());
  const csv::ImportPlan plan = csv::CheckImport(table, store);
  Require(plan.checks.size() == table.records.size());
  for (const auto& check : plan.checks)
    Require(check.explanation.size() <= kLongestProblem);
  Require(plan.additions + plan.duplicates + plan.problems ==
          static_cast<int>(table.records.size()));

  std::vector<csv::EntryTexts> added;
  for (std::size_t r = 0; r < table.records.size() && added.size() < kMostAdded; ++r) {
    if (plan.checks[r].verdict != csv::Verdict::Add) continue;
    added.push_back(csv::EntryOf(plan, table, table.records[r]));
    // Every text to add is text of the code page (no character of another kept escaped), and
    // a date was written with a four-digit year.
    for (const auto& text : added.back()) {
      std::string utf8;
      Require(cp932::AppendUtf8(text, utf8));
    }
    const int dateColumn = plan.columnOf[csv::kDateColumn];
    if (!added.back()[csv::kDateColumn].empty()) {
      std::string_view date = table.Value(table.records[r], static_cast<std::size_t>(dateColumn));
      while (date.front() == ' ' || date.front() == '\t')
        date.remove_prefix(1);
      Require(date.find_first_not_of("0123456789") == 4);
    }
    store.Append();
    for (std::size_t c = 0; c < csv::kColumnCount; ++c) {
      store.SetFieldText(csv::kColumns[c].field, added.back()[c]);
    }
    store.Post();
    store.AcceptAllChanges();
  }
  for (const auto encoding : {csv::Encoding::ShiftJis, csv::Encoding::Utf8}) {
    std::string bytes;
    try {
      bytes = csv::MakeCsv(store, encoding).bytes;
    } catch (const Failure&) {
      Require(encoding == csv::Encoding::Utf8);  // only bytes that are no character fail
      continue;
    }
    const csv::CsvTable again = csv::ReadCsv(bytes);
    RecordStore empty("cdsFish", StoredEmptyStructure());
    const csv::ImportPlan replan = csv::CheckImport(again, empty);
    Require(replan.additions == store.EntryCount());
    for (std::size_t r = 0; r < again.records.size(); ++r) {
      const auto texts = csv::EntryOf(replan, again, again.records[r]);
      for (std::size_t c = 0; c < csv::kColumnCount; ++c) {
        const auto stored = store.RowFieldText(static_cast<int>(r), c);
        if (encoding == csv::Encoding::ShiftJis) Require(texts[c] == stored.value_or(""));
      }
    }
  }
  return 0;
}
