/*
 * KeepOneTabStop turns off Tab movement between cells and gives the table an event filter, owned
 * by the table, that makes sure a row is selected each time the table gains the focus.
 */
#include "controls/OneStopTable.h"

#include <QEvent>

namespace {

class SelectRowOnEntry : public QObject {
 public:
  explicit SelectRowOnEntry(QAbstractItemView& table) : QObject(&table), table_(table) {
    table.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::FocusIn) return false;
    QItemSelectionModel* selection = table_.selectionModel();
    const QAbstractItemModel* model = table_.model();
    // An empty table, or one without a model or selection model, is entered with nothing selected.
    if (selection == nullptr || model == nullptr || model->rowCount() == 0) return false;
    QModelIndex current = table_.currentIndex();
    // With no current index, the first row's first cell is used.
    if (!current.isValid()) current = model->index(0, 0);
    // A current cell that is already selected is left alone, so coming back keeps the existing
    // selection.
    if (!selection->isSelected(current)) {
      selection->setCurrentIndex(current,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    return false;
  }

 private:
  QAbstractItemView& table_;
};

}  // namespace

void KeepOneTabStop(QAbstractItemView& table) {
  table.setTabKeyNavigation(false);
  new SelectRowOnEntry(table);  // owned by the table
}
