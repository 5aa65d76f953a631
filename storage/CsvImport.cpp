#include "storage/CsvImport.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/JapaneseLocale.h"
#include "platform/MessageText.h"
#include "storage/ContentHash.h"
#include "storage/CsvDate.h"
#include "storage/CsvFormula.h"
#include "storage/CsvLeftOut.h"
#include "storage/RecordStore.h"
#include "storage/ValueText.h"

namespace csv {
namespace {

constexpr std::size_t kShownText = 40;  // bytes of a date quoted in a problem

// The texts, converted once: a file may have a problem on every one of its rows.
struct ProblemTexts {
  std::string separator = Cp932("、");
  std::string valueCount = Cp932("値が %d 個あります（見出しは %d 個）");
  std::string unwritable = Cp932("%sに Shift-JIS で書けない文字があります");
  std::string tooLong = Cp932("%sが %d バイトを超えています");
  std::string notADate = Cp932("日付「%s」は日付ではありません");
  std::string shortYear =
      Cp932("日付「%s」は年が 4 桁で書かれていません（西暦の年を 4 桁で書いてください）");
  std::string yearLast = Cp932("日付「%s」は年・月・日の順ではありません");
  std::string emptyRow = Cp932("空の行です");
  std::string alreadyHeld = Cp932("同じ釣果が既にあります");
  std::string changed = Cp932("%sの文字を Shift-JIS の同じ形の文字にしました");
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
    for (int row = 0; row < store.EntryCount(); ++row) {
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

// The record's values as the entry inputs would carry them, into `texts`, whose room is kept
// from row to row; gives what is wrong with the date (DateFault::None for no date).
DateFault FillTexts(const ImportPlan& plan, const CsvTable& table, const Record& record,
                    EntryTexts& texts) {
  DateFault dateFault = DateFault::None;
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    std::string& text = texts[c];
    text.clear();
    const int column = plan.columnOf[c];
    if (column < 0) continue;
    const std::string_view value = table.Value(record, static_cast<std::size_t>(column));
    if (c == kDateColumn) {
      if (value.empty()) continue;
      const DateReading date = ReadDate(value);
      dateFault = date.fault;
      if (date.fault == DateFault::None) {
        text = japanese_locale::FormatShortDate(date.day);
      } else {
        text.assign(value);
      }
      continue;
    }
    if (auto unguarded = FormulaUnguarded(value)) {
      text = std::move(*unguarded);
    } else {
      text.assign(value);
    }
    // The memo input writes CR LF; a file may part lines with LF alone.
    if (c == kMemoColumn && text.find('\n') != std::string::npos) {
      std::string lines;
      for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (text[pos] == '\n' && (pos == 0 || text[pos - 1] != '\r')) lines += '\r';
        lines += text[pos];
      }
      text = std::move(lines);
    }
  }
  return dateFault;
}

// The column titles joined, for the record's columns whose bit is set in `columns`.
std::string TitlesOf(const ImportPlan& plan, std::uint64_t columns) {
  std::string titles;
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    const int column = plan.columnOf[c];
    if (column < 0 || (columns & (std::uint64_t{1} << column)) == 0) continue;
    if (!titles.empty()) titles += Texts().separator;
    titles += Titles()[c];
  }
  return titles;
}

// What the record's problems are, in Japanese; empty when there is none.
std::string ProblemsOf(const ImportPlan& plan, const CsvTable& table, const Record& record,
                       const EntryTexts& texts, DateFault dateFault,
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
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    const int column = plan.columnOf[c];
    if (column < 0) continue;
    if ((record.unwritableValues & (std::uint64_t{1} << column)) != 0) {
      add(FormatText(Texts().unwritable, {Titles()[c]}));
      continue;
    }
    if (c == kDateColumn) continue;
    std::size_t limit = kColumns[c].inputLimit;
    if (fields[c]->kind == FieldKind::String && fields[c]->width > 0) {
      limit = std::min(limit, static_cast<std::size_t>(fields[c]->width));
    }
    if (record.cutValue == column || texts[c].size() > limit) {
      add(FormatText(Texts().tooLong, {Titles()[c], std::to_string(limit)}));
    }
  }
  const int dateColumn = plan.columnOf[kDateColumn];
  // An empty date leaves the entry without one, as the log itself may hold entries; a date
  // with a character CP932 lacks has been told of above.
  if (dateColumn < 0 || (record.unwritableValues & (std::uint64_t{1} << dateColumn)) != 0) {
    return problems;
  }
  const std::string shown(
      cp932::CutToWidth(table.Value(record, static_cast<std::size_t>(dateColumn)), kShownText));
  switch (record.cutValue == dateColumn ? DateFault::NotADate : dateFault) {
    case DateFault::None:
      break;
    case DateFault::NotADate:
      add(FormatText(Texts().notADate, {shown}));
      break;
    case DateFault::ShortYear:
      add(FormatText(Texts().shortYear, {shown}));
      break;
    case DateFault::YearLast:
      add(FormatText(Texts().yearLast, {shown}));
      break;
  }
  return problems;
}

}  // namespace

EntryTexts EntryOf(const ImportPlan& plan, const CsvTable& table, const Record& record) {
  EntryTexts texts;
  FillTexts(plan, table, record, texts);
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
  EntryTexts texts;
  // Columns the log does not take that hold a value in some record.
  std::uint64_t unknownColumns = 0;
  for (std::size_t column = 0; column < std::min(table.header.size(), kMostValues); ++column) {
    if (std::find(plan.columnOf.begin(), plan.columnOf.end(), static_cast<int>(column)) ==
        plan.columnOf.end()) {
      unknownColumns |= std::uint64_t{1} << column;
    }
  }
  std::uint64_t leftOut = 0;
  plan.checks.reserve(table.records.size());
  for (const Record& record : table.records) {
    for (std::uint64_t rest = unknownColumns & ~leftOut; rest != 0; rest &= rest - 1) {
      const auto column = static_cast<std::size_t>(std::countr_zero(rest));
      if (!table.Value(record, column).empty()) leftOut |= std::uint64_t{1} << column;
    }
    const DateFault dateFault = FillTexts(plan, table, record, texts);
    RowCheck check;
    check.explanation = ProblemsOf(plan, table, record, texts, dateFault, fields);
    if (!check.explanation.empty()) {
      check.verdict = Verdict::Problem;
      ++plan.problems;
    } else {
      // The values as the store would keep them: the date in its own form, strings without
      // their trailing blanks.
      key.Clear();
      bool empty = true;
      for (std::size_t c = 0; c < kColumnCount; ++c) {
        const auto value = ValueFromFieldText(*fields[c], texts[c]);
        const std::string stored = value ? FieldText(*fields[c], *value) : std::string();
        empty = empty && stored.empty();
        key.Add(stored);
      }
      if (empty) {
        // What spreadsheets leave below the last row, not a catch.
        check.verdict = Verdict::Problem;
        check.explanation = Texts().emptyRow;
        ++plan.problems;
      } else if (held.Take(key.Bytes())) {
        check.verdict = Verdict::Duplicate;
        check.explanation = Texts().alreadyHeld;
        ++plan.duplicates;
      } else {
        ++plan.additions;
      }
    }
    if (const std::string changed = TitlesOf(plan, record.changedValues & ~record.unwritableValues);
        !changed.empty()) {
      if (!check.explanation.empty()) check.explanation += Texts().separator;
      check.explanation += FormatText(Texts().changed, {changed});
    }
    plan.checks.push_back(std::move(check));
  }
  plan.leftOutColumns = LeftOutMessage(table.header, leftOut);
  return plan;
}

}  // namespace csv
