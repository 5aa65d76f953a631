#include "storage/CsvImport.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/JapaneseLocale.h"
#include "platform/MessageText.h"
#include "platform/StopRequest.h"
#include "storage/ContentHash.h"
#include "storage/RecordStore.h"
#include "storage/ValueText.h"

namespace csv {
namespace {

constexpr std::size_t kShownText = 40;  // bytes of a title or a date quoted in a problem

// The problems' texts, converted once: a file may have a problem on every one of its rows.
struct ProblemTexts {
  std::string separator = Cp932("、");
  std::string valueCount = Cp932("値が %d 個あります（見出しは %d 個）");
  std::string unknownColumn = Cp932("知らない列「%s」に値があります");
  std::string unwritable = Cp932("%sに Shift-JIS で書けない文字があります");
  std::string tooLong = Cp932("%sが %d バイトを超えています");
  std::string notADate = Cp932("日付「%s」は日付ではありません");
  std::string emptyRow = Cp932("空の行です");
  std::string alreadyHeld = Cp932("同じ釣果が既にあります");
};

const ProblemTexts& Texts() {
  static const ProblemTexts texts;
  return texts;
}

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

// An entry's values as the store gives them back, one after another with their lengths, so
// that no two different entries share the same bytes.
class EntryKey {
 public:
  void Clear() { bytes_.clear(); }
  void Add(std::string_view text) {
    const auto length = static_cast<std::uint32_t>(text.size());
    bytes_.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes_.append(text);
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The entries of the log by the hash of their values. Each entry answers for one row only,
// so that a file holding a catch twice adds the copy the log does not have yet.
class HeldEntries {
 public:
  HeldEntries(const RecordStore& store, const std::array<std::size_t, kColumnCount>& fields)
      : store_(store), fields_(fields), answered_(static_cast<std::size_t>(store.EntryCount())) {
    byHash_.reserve(answered_.size());
    stop_request::Poll stop;
    for (int row = 0; row < store.EntryCount(); ++row) {
      stop.Check();
      byHash_.emplace_back(ContentHash(KeyOf(row)), row);
    }
    std::sort(byHash_.begin(), byHash_.end());
  }

  // Whether an entry not yet answered for holds the values; it then answers for them.
  bool Take(const std::string& key) {
    const std::uint64_t hash = ContentHash(key);
    auto at = std::lower_bound(byHash_.begin(), byHash_.end(), std::pair(hash, 0));
    for (; at != byHash_.end() && at->first == hash; ++at) {
      const auto row = static_cast<std::size_t>(at->second);
      if (!answered_[row] && KeyOf(at->second) == key) {
        answered_[row] = true;
        return true;
      }
    }
    return false;
  }

 private:
  const std::string& KeyOf(int row) {
    key_.Clear();
    for (const std::size_t field : fields_) {
      const auto text = store_.RowFieldText(row, field);
      key_.Add(text ? *text : std::string_view());
    }
    return key_.Bytes();
  }

  const RecordStore& store_;
  std::array<std::size_t, kColumnCount> fields_;
  std::vector<std::pair<std::uint64_t, int>> byHash_;
  std::vector<bool> answered_;
  EntryKey key_;
};

// What the record's problems are, in Japanese; empty when there is none.
std::string ProblemsOf(const ImportPlan& plan, const CsvTable& table, const Record& record,
                       const std::array<const Field*, kColumnCount>& fields) {
  std::string problems;
  const auto add = [&](const std::string& problem) {
    if (!problems.empty()) problems += Texts().separator;
    problems += problem;
  };
  if (record.valueCount != table.header.size()) {
    add(FormatText(Texts().valueCount,
                   {std::to_string(record.valueCount), std::to_string(table.header.size())}));
  }
  for (std::size_t column = 0; column < std::min(record.keptValues, table.header.size());
       ++column) {
    const bool known = std::find(plan.columnOf.begin(), plan.columnOf.end(),
                                 static_cast<int>(column)) != plan.columnOf.end();
    if (!known && !table.Value(record, column).empty()) {
      // One column named, however many there are, so that a row's problem stays short.
      add(FormatText(Texts().unknownColumn, {cp932::CutToWidth(table.header[column], kShownText)}));
      break;
    }
  }
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    const int column = plan.columnOf[c];
    if (column < 0) continue;
    const std::string_view text = table.Value(record, static_cast<std::size_t>(column));
    if (record.unwritableValue == column) {
      add(FormatText(Texts().unwritable, {Titles()[c]}));
      continue;
    }
    if (c == kDateColumn) continue;
    std::size_t limit = kColumns[c].inputLimit;
    if (fields[c]->kind == FieldKind::String && fields[c]->width > 0) {
      limit = std::min(limit, static_cast<std::size_t>(fields[c]->width));
    }
    if (record.cutValue == column || text.size() > limit) {
      add(FormatText(Texts().tooLong, {Titles()[c], std::to_string(limit)}));
    }
  }
  const int dateColumn = plan.columnOf[kDateColumn];
  const std::string_view date = dateColumn < 0
                                    ? std::string_view()
                                    : table.Value(record, static_cast<std::size_t>(dateColumn));
  // An empty date leaves the entry without one, as the log itself may hold entries; a date
  // with a character CP932 lacks has been told of above.
  const bool dateTold = dateColumn >= 0 && record.unwritableValue == dateColumn;
  if (!dateTold && !date.empty() &&
      (record.cutValue == dateColumn || !japanese_locale::ParseShortDate(date))) {
    add(FormatText(Texts().notADate, {cp932::CutToWidth(date, kShownText)}));
  }
  return problems;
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

  HeldEntries held(store, index);
  EntryKey key;
  plan.checks.reserve(table.records.size());
  stop_request::Poll stop;
  for (const Record& record : table.records) {
    stop.Check();
    RowCheck check;
    check.problem = ProblemsOf(plan, table, record, fields);
    if (!check.problem.empty()) {
      check.verdict = Verdict::Problem;
      ++plan.problems;
    } else {
      // The values as the store would keep them: the date in its own form, strings without
      // their trailing blanks.
      key.Clear();
      bool empty = true;
      for (std::size_t c = 0; c < kColumnCount; ++c) {
        const int column = plan.columnOf[c];
        const std::string_view text =
            column < 0 ? std::string_view() : table.Value(record, static_cast<std::size_t>(column));
        const auto value = ValueFromFieldText(*fields[c], text);
        const std::string stored = value ? FieldText(*fields[c], *value) : std::string();
        empty = empty && stored.empty();
        key.Add(stored);
      }
      if (empty) {
        // What spreadsheets leave below the last row, not a catch.
        check.verdict = Verdict::Problem;
        check.problem = Texts().emptyRow;
        ++plan.problems;
      } else if (held.Take(key.Bytes())) {
        check.verdict = Verdict::Duplicate;
        check.problem = Texts().alreadyHeld;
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
