#include "storage/CsvImport.h"

#include <algorithm>
#include <unordered_map>

#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/JapaneseLocale.h"
#include "platform/MessageText.h"
#include "storage/RecordStore.h"
#include "storage/ValueText.h"

namespace csv {
namespace {

constexpr std::size_t kShownDate = 40;  // bytes of a wrong date quoted in its problem

// The store's field of each column.
std::array<const Field*, kColumnCount> StoreFields(const RecordStore& store) {
  std::array<const Field*, kColumnCount> fields{};
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    for (const Field& field : store.Fields()) {
      if (cp932::SameText(field.name, kColumns[c].field)) fields[c] = &field;
    }
    if (!fields[c]) {
      throw Failure(FormatText(Cp932("この釣果データには「%s」の欄がないため、読み込めません"),
                               {Titles()[c]}));
    }
  }
  return fields;
}

// The entry's values as the store gives them back, one after another with their lengths, so
// that no two different entries share a key.
class EntryKey {
 public:
  void Add(std::string_view text) {
    const auto length = static_cast<std::uint32_t>(text.size());
    key_.append(reinterpret_cast<const char*>(&length), sizeof length);
    key_.append(text);
  }
  std::string Take() { return std::move(key_); }

 private:
  std::string key_;
};

std::string StoredKey(const RecordStore& store, int row,
                      const std::array<std::size_t, kColumnCount>& index) {
  EntryKey key;
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    const auto text = store.RowFieldText(row, index[c]);
    key.Add(text ? *text : std::string_view());
  }
  return key.Take();
}

// What the record's problems are, in Japanese; empty when there is none.
std::string ProblemsOf(const ImportPlan& plan, const CsvTable& table, const Record& record,
                       const std::array<const Field*, kColumnCount>& fields) {
  std::vector<std::string> problems;
  if (record.valueCount != table.header.size()) {
    problems.push_back(
        FormatText(Cp932("値が %d 個あります（見出しは %d 個）"),
                   {std::to_string(record.valueCount), std::to_string(table.header.size())}));
  }
  for (std::size_t column = 0; column < std::min(record.keptValues, table.header.size());
       ++column) {
    const bool known = std::find(plan.columnOf.begin(), plan.columnOf.end(),
                                 static_cast<int>(column)) != plan.columnOf.end();
    if (!known && !table.Value(record, column).empty()) {
      problems.push_back(
          FormatText(Cp932("知らない列「%s」に値があります"), {table.header[column]}));
    }
  }
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    const int column = plan.columnOf[c];
    if (column < 0) continue;
    const std::string_view text = table.Value(record, static_cast<std::size_t>(column));
    if (record.unwritableValue == column) {
      problems.push_back(
          FormatText(Cp932("%sに Shift-JIS で書けない文字があります"), {Titles()[c]}));
      continue;
    }
    if (c == kDateColumn) continue;
    std::size_t limit = kColumns[c].inputLimit;
    if (fields[c]->kind == FieldKind::String && fields[c]->width > 0) {
      limit = std::min(limit, static_cast<std::size_t>(fields[c]->width));
    }
    if (record.cutValue == column || text.size() > limit) {
      problems.push_back(
          FormatText(Cp932("%sが %d バイトを超えています"), {Titles()[c], std::to_string(limit)}));
    }
  }
  const int dateColumn = plan.columnOf[kDateColumn];
  const std::string_view date = dateColumn < 0
                                    ? std::string_view()
                                    : table.Value(record, static_cast<std::size_t>(dateColumn));
  // A date with a character CP932 lacks has been told of above.
  const bool dateTold = dateColumn >= 0 && record.unwritableValue == dateColumn;
  if (!dateTold && date.empty()) {
    problems.push_back(Cp932("日付がありません"));
  } else if (!dateTold &&
             (record.cutValue == dateColumn || !japanese_locale::ParseShortDate(date))) {
    problems.push_back(
        FormatText(Cp932("日付「%s」は日付ではありません"), {cp932::CutToWidth(date, kShownDate)}));
  }
  std::string joined;
  for (const auto& problem : problems) {
    if (!joined.empty()) joined += Cp932("、");
    joined += problem;
  }
  return joined;
}

}  // namespace

EntryTexts EntryOf(const ImportPlan& plan, const CsvTable& table, const Record& record) {
  EntryTexts texts;
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    if (plan.columnOf[c] >= 0) {
      texts[c] = table.Value(record, static_cast<std::size_t>(plan.columnOf[c]));
    }
  }
  return texts;
}

ImportPlan CheckImport(const CsvTable& table, const RecordStore& store) {
  const auto fields = StoreFields(store);
  std::array<std::size_t, kColumnCount> index{};
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    index[c] = static_cast<std::size_t>(fields[c] - store.Fields().data());
  }
  ImportPlan plan;
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    const auto found = std::find(table.header.begin(), table.header.end(), Titles()[c]);
    plan.columnOf[c] =
        found == table.header.end() ? -1 : static_cast<int>(found - table.header.begin());
  }

  // How many entries of the log hold each set of values.
  std::unordered_map<std::string, int> held;
  held.reserve(static_cast<std::size_t>(store.EntryCount()));
  for (int row = 0; row < store.EntryCount(); ++row)
    ++held[StoredKey(store, row, index)];

  plan.checks.reserve(table.records.size());
  for (const Record& record : table.records) {
    RowCheck check;
    check.problem = ProblemsOf(plan, table, record, fields);
    if (!check.problem.empty()) {
      check.verdict = Verdict::Problem;
      ++plan.problems;
    } else {
      // The values as the store would keep them: the date in its own form, strings without
      // their trailing blanks.
      const EntryTexts texts = EntryOf(plan, table, record);
      EntryKey key;
      for (std::size_t c = 0; c < kColumnCount; ++c) {
        const auto value = ValueFromFieldText(*fields[c], texts[c]);
        key.Add(value ? FieldText(*fields[c], *value) : std::string());
      }
      const auto found = held.find(key.Take());
      if (found != held.end() && found->second > 0) {
        --found->second;
        check.verdict = Verdict::Duplicate;
        check.problem = Cp932("同じ釣果が既にあります");
        ++plan.duplicates;
      } else {
        ++plan.additions;
      }
    }
    plan.checks.push_back(std::move(check));
  }
  return plan;
}

}  // namespace csv
