#include "storage/CsvWriter.h"

#include <array>

#include "platform/CodePage.h"
#include "platform/CodePageTables.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "platform/JapaneseLocale.h"
#include "platform/MessageText.h"
#include "storage/CsvFormula.h"
#include "storage/RecordStore.h"

namespace csv {
namespace {

constexpr std::size_t kNoField = static_cast<std::size_t>(-1);

// The store's field of each column; a data file may lack some, whose columns stay empty.
std::array<std::size_t, kColumnCount> ColumnFields(const RecordStore& store) {
  std::array<std::size_t, kColumnCount> fields;
  fields.fill(kNoField);
  const auto& all = store.Fields();
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    for (std::size_t f = 0; f < all.size(); ++f) {
      if (cp932::SameText(all[f].name, kColumns[c].field)) {
        fields[c] = f;
        break;
      }
    }
  }
  return fields;
}

// Kinds whose stored bytes are their text.
bool IsText(const Field& field) {
  return field.kind == FieldKind::String || field.kind == FieldKind::Memo;
}

bool NeedsQuotes(std::string_view text) {
  // One pass over the bytes; find_first_of would search the text once per character it
  // looks for.
  for (const char c : text) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

// Appends one value, quoted where it holds a comma, a quote or a line break; `convert` turns
// the CP932 text into the file's encoding.
template <typename Convert>
bool AppendValue(std::string& out, std::string_view text, Convert convert) {
  if (!NeedsQuotes(text)) return convert(text, out);
  out += '"';
  std::size_t start = 0;
  for (std::size_t quote = text.find('"'); quote != std::string_view::npos;
       quote = text.find('"', start)) {
    if (!convert(text.substr(start, quote + 1 - start), out)) return false;
    out += '"';
    start = quote + 1;
  }
  if (!convert(text.substr(start), out)) return false;
  out += '"';
  return true;
}

}  // namespace

ExportText MakeCsv(const RecordStore& store, Encoding encoding, std::optional<DayRange> range) {
  const auto convert = [encoding](std::string_view text, std::string& out) {
    if (encoding == Encoding::Utf8) return cp932::AppendUtf8(text, out);
    out.append(text);
    return true;
  };
  ExportText result;
  std::string& out = result.bytes;
  if (encoding == Encoding::Utf8) out += kByteOrderMark;
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    if (c > 0) out += ',';
    convert(Titles()[c], out);
  }
  out += "\r\n";

  const auto fields = ColumnFields(store);
  const int entries = store.EntryCount();
  std::string text;
  std::string guarded;
  const auto textOf = [&](int row, std::size_t field) -> std::optional<std::string_view> {
    if (IsText(store.Fields()[field])) return store.RowFieldBytes(row, field);
    auto value = store.RowFieldText(row, field);
    if (!value) return std::nullopt;
    text = std::move(*value);
    return text;
  };
  for (int row = 0; row < entries; ++row) {
    // Room guessed from the first entries, so that the text is seldom moved as it grows.
    if (row == 64) out.reserve(out.size() / 64 * static_cast<std::size_t>(entries) * 9 / 8);
    if (range) {
      const auto date = fields[kDateColumn] == kNoField
                            ? std::nullopt
                            : store.RowFieldText(row, fields[kDateColumn]);
      const auto day = date ? japanese_locale::ParseShortDate(*date) : std::nullopt;
      if (!day || *day < range->first || *day > range->last) continue;
    }
    for (std::size_t c = 0; c < kColumnCount; ++c) {
      if (c > 0) out += ',';
      if (fields[c] == kNoField) continue;
      auto value = textOf(row, fields[c]);
      if (value && NeedsFormulaGuard(*value)) {
        guarded.clear();
        AppendFormulaGuarded(*value, guarded);
        value = guarded;
      }
      if (value && !AppendValue(out, *value, convert)) {
        throw Failure(FormatText(Cp932("%d 件目の%sに UTF-8 で書けない文字があります。"
                                       "Shift-JIS で書き出してください"),
                                 {std::to_string(row + 1), Titles()[c]}));
      }
    }
    out += "\r\n";
    ++result.entries;
  }
  return result;
}

void WriteCsvFile(std::string_view path, std::string_view bytes) {
  files::WriteWholeFile(path, bytes);
}

}  // namespace csv
