/*
 * Serves an imported CSV file's rows to a Qt table view. Each record of the held table is paired
 * with the check at the same index in the held plan. Show swaps both in under a model reset.
 * CellText builds a cell's text only when data asks for it, and data colours every cell of a row
 * judged a problem red.
 */
#include "tools/CsvPreviewModel.h"

#include <QColor>

#include "controls/QtText.h"
#include "platform/MessageText.h"

namespace {

// Columns: the line, the verdict, the seven values, the explanation.
constexpr int kLineColumn = 0;
constexpr int kVerdictColumn = 1;
constexpr int kFirstValueColumn = 2;
constexpr int kExplanationColumn = kFirstValueColumn + static_cast<int>(csv::kColumnCount);

}  // namespace

// The reset brackets both moves, so a view never reads the new table against the old plan.
void CsvPreviewModel::Show(csv::CsvTable table, csv::ImportPlan plan) {
  beginResetModel();
  table_ = std::move(table);
  plan_ = std::move(plan);
  endResetModel();
}

void CsvPreviewModel::Clear() {
  // Empty table and plan give a view with no rows.
  Show({}, {});
}

int CsvPreviewModel::rowCount(const QModelIndex& parent) const {
  // Rows are counted from the plan's checks, but CellText also indexes the table's records by the
  // same row, so the plan is expected to hold one check per record, in the same order.
  return parent.isValid() ? 0 : static_cast<int>(plan_.checks.size());
}

int CsvPreviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kExplanationColumn + 1;
}

QString CsvPreviewModel::CellText(int row, int column) const {
  const auto& record = table_.records[static_cast<std::size_t>(row)];
  const auto& check = plan_.checks[static_cast<std::size_t>(row)];
  switch (column) {
    case kLineColumn:
      return QString::number(record.line);
    case kVerdictColumn:
      switch (check.verdict) {
        case csv::Verdict::Add:
          return ToQt(Cp932("追加"));
        case csv::Verdict::Duplicate:
          return ToQt(Cp932("重複"));
        case csv::Verdict::Problem:
          return ToQt(Cp932("問題"));
      }
      // A verdict outside the three cases gives an empty cell.
      return {};
    case kExplanationColumn:
      return ToQt(check.explanation);
    default: {
      // The plan's map turns a shown value column into the file's column; a negative entry means
      // the file has no such column, and the cell stays empty.
      const int fileColumn = plan_.columnOf[static_cast<std::size_t>(column - kFirstValueColumn)];
      if (fileColumn < 0) return {};
      // A memo's line breaks shown as blanks, one line to a row.
      QString text = ToQt(table_.Value(record, static_cast<std::size_t>(fileColumn)));
      // For example, a value of a, CR, LF, b shows as a, two blanks, b.
      text.replace(QLatin1Char('\r'), QLatin1Char(' '))
          .replace(QLatin1Char('\n'), QLatin1Char(' '));
      return text;
    }
  }
}

QVariant CsvPreviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::DisplayRole) return CellText(index.row(), index.column());
  if (role == Qt::ForegroundRole &&
      plan_.checks[static_cast<std::size_t>(index.row())].verdict == csv::Verdict::Problem) {
    return QColor(Qt::red);
  }
  return {};
}

QVariant CsvPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  switch (section) {
    case kLineColumn:
      return ToQt(Cp932("行"));
    case kVerdictColumn:
      return ToQt(Cp932("判定"));
    case kExplanationColumn:
      return ToQt(Cp932("説明"));
    default:
      // Value columns take their titles in the same order as the plan's column map.
      return ToQt(csv::Titles()[static_cast<std::size_t>(section - kFirstValueColumn)]);
  }
}
