#pragma once

#include <QTableView>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class RecordStore;
class StoreTableModel;

// A column of the grid: the field it shows (found by name, letter case ignored), its title,
// alignments and width (0: the default width, which follows the field).
struct GridColumn {
  std::string field;
  std::string title;  // CP932
  Qt::Alignment titleAlignment;
  Qt::Alignment valueAlignment;
  int width = 0;
};

// The read-only grid of a record store: a title row, an indicator column with an arrow on the
// current row, one row per entry (a pending entry in its place), and one blank row while the
// store is closed or empty. Nothing can be typed into it: F2, Enter or a click on the
// current cell opens a read-only box over the cell. Escape cancels an entry left pending.
// Tab and Shift+Tab walk the cells, Ctrl+Tab and Ctrl+Shift+Tab leave the grid for the next
// or previous control; Space shows the current row as a click on its cell does.
// The keys, the mouse wheel and the scroll bar move the current entry: the wheel moves it by
// the rows it scrolls the view, and scrolling by the scroll bar takes it along to the
// nearest row wholly in view.
class DataGrid : public QTableView {
 public:
  DataGrid(QWidget* parent, RecordStore& store, std::vector<GridColumn> columns, const QFont& font);
  ~DataGrid() override;

  // Runs when the left button, pressed on a data cell, is released over a data cell of the
  // same row (the press has already made that row current), unless press and release are
  // both on the cell that was current already; for a click on the blank row of a closed or
  // empty store; and for Space.
  void SetOnCellClick(std::function<void()> handler) { onCellClick_ = std::move(handler); }

  // The width a column takes: 64 while the store is closed; a field's display width in
  // characters of the grid font, at least its title, once it is open.
  int DefaultColumnWidth(const GridColumn& column) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyboardSearch(const QString&) override {}
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void scrollContentsBy(int dx, int dy) override;
  void updateGeometries() override;

 private:
  void StoreChanged();
  void ApplyColumnWidths();
  void ShowCurrentRow();
  void MoveCurrentRow(int row);
  void KeepCurrentRowInView();
  void KeepTopRowWhole();

  RecordStore& store_;
  std::vector<GridColumn> columns_;
  std::unique_ptr<StoreTableModel> model_;
  std::function<void()> onCellClick_;
  bool following_ = false;  // the view follows the store: no move back into it
  bool leading_ = false;    // the store follows the view: no move of the view meanwhile
  bool wasOpen_ = false;
  QModelIndex pressed_;
  bool pressedWasCurrent_ = false;
  int wheelTurn_ = 0;  // wheel turning not yet worth a whole row, in 1/120 rows
};
