/*
 * Shows a month as a six-by-seven grid of dates and lets the keyboard, the mouse and the setters
 * move one chosen day through it. MonthDays works out each cell's date from the Sunday that starts
 * the grid, and MonthTable views that model. Every move goes through Choose, which clamps the date
 * into the range, turns the model's month when needed, makes the day current and selected, and
 * only on a turn calls the month callback and tells a screen reader. currentChanged keeps the
 * chosen day in step when Qt moves the current cell itself, and TodayFramed draws today's frame
 * over the default cell painting.
 */
#include "controls/MonthTable.h"

#include <QAbstractTableModel>
#include <QAccessible>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Six rows are needed because a 31-day month whose first day is a Saturday starts 6 cells in, so
// its last day lands on cell 36, past the 35 cells (0 to 34) of five weeks.
constexpr int kWeeks = 6;
constexpr int kDaysPerWeek = 7;
// Carries a cell's QDate to the delegate, the click handler and currentChanged, which read the
// date rather than the day number shown.
constexpr int kDateRole = Qt::UserRole;

}  // namespace

// The six weeks that hold the month shown, from the Sunday on or before its first day.
class MonthDays : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : kWeeks;
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : kDaysPerWeek;
  }

  // Each cell's date is worked out from start_ on every call, so turning the month needs no stored
  // cells, only the dataChanged that Show emits.
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const QDate date = DateAt(index.row(), index.column());
    switch (role) {
      case Qt::DisplayRole:
      case Qt::AccessibleTextRole:
        return QString::number(date.day());
      case Qt::AccessibleDescriptionRole:
        return MonthTitle(date.year(), date.month());
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
      // The check for days outside the month comes first, so a Saturday of the next month is grey,
      // not red; columns 0 and 6 are Sunday and Saturday.
      case Qt::ForegroundRole:
        if (date.month() != month_) return QColor(Qt::gray);
        if (index.column() == 0 || index.column() == kDaysPerWeek - 1) return QColor(Qt::red);
        return {};
      case kDateRole:
        return date;
      default:
        return {};
    }
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const char* const kWeekdays[kDaysPerWeek] = {"日", "月", "火", "水", "木", "金", "土"};
    // The vertical header is hidden, so only the seven horizontal sections get text.
    if (orientation != Qt::Horizontal || section < 0 || section >= kDaysPerWeek) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
      return QString::fromUtf8(kWeekdays[section]);
    return {};
  }

  int Year() const { return year_; }
  int Month() const { return month_; }
  // Shows the month of `date`; false when it is shown already. The cells stay and only their
  // days change, so that a screen reader keeps the cells it holds.
  bool Show(QDate date) {
    // year_ and month_ start at 0, so the first call always counts as a turn and sets start_.
    if (date.year() == year_ && date.month() == month_) return false;
    year_ = date.year();
    month_ = date.month();
    const QDate first(year_, month_, 1);
    // dayOfWeek runs from Monday 1 to Sunday 7, so the remainder is the number of days back to the
    // Sunday: a month beginning on a Wednesday (3) starts 3 days earlier, and one beginning on a
    // Sunday (7 % 7 = 0) starts on its own first day.
    start_ = first.addDays(-(first.dayOfWeek() % kDaysPerWeek));  // Sunday is day 7
    emit dataChanged(index(0, 0), index(kWeeks - 1, kDaysPerWeek - 1));
    return true;
  }
  QModelIndex IndexOf(QDate date) const {
    // Dates outside the 42 cells give an invalid index; an offset of 10 days, for example, falls
    // in row 1, column 3.
    const qint64 offset = start_.daysTo(date);
    if (offset < 0 || offset >= kWeeks * kDaysPerWeek) return {};
    return index(static_cast<int>(offset / kDaysPerWeek), static_cast<int>(offset % kDaysPerWeek));
  }
  QDate DateAt(int row, int column) const { return start_.addDays(row * kDaysPerWeek + column); }

 private:
  int year_ = 0;
  int month_ = 0;
  QDate start_;
};

namespace {

// Today's day framed in red, whichever day is chosen.
class TodayFramed : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    // The frame is drawn after the default painting, so the selection highlight does not cover it.
    if (index.data(kDateRole).toDate() != QDate::currentDate()) return;
    // The painter goes on to paint the following cells, so its pen and brush are put back
    // afterwards.
    painter->save();
    painter->setPen(QPen(Qt::red, 1));
    painter->setBrush(Qt::NoBrush);
    // Shrinking the rectangle by one pixel at the right and bottom keeps the 1-pixel outline
    // inside the cell.
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    painter->restore();
  }
};

}  // namespace

QString MonthTitle(int year, int month) {
  return QStringLiteral("%1年%2月").arg(year).arg(month);
}

// Until setDateRange narrows it, any date from year 100 to year 9999 can be chosen.
MonthTable::MonthTable(QWidget* parent)
    : QTableView(parent), days_(new MonthDays(this)), first_(100, 1, 1), last_(9999, 12, 31) {
  setModel(days_);
  setItemDelegate(new TodayFramed(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  setShowGrid(false);
  setCornerButtonEnabled(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalHeader()->hide();
  const QFontMetrics metrics = fontMetrics();
  // Each column fits the wider of a two-digit day and a weekday name, plus 12 pixels of margin;
  // each row is the font height plus 6.
  const int width = std::max(metrics.horizontalAdvance(QStringLiteral("88")),
                             metrics.horizontalAdvance(QString::fromUtf8("日"))) +
                    12;
  // A minimum of 1 lets the computed section sizes stand even where they are smaller than the
  // header's own minimum.
  horizontalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setDefaultSectionSize(width);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionsClickable(false);
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(metrics.height() + 6);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    if (!index.isValid()) return;
    const QDate date = index.data(kDateRole).toDate();
    // Clicks on dates outside the range do nothing. A click on a greyed day of the next or
    // previous month turns the table to that month and takes the day at once.
    if (date < first_ || date > last_) return;
    Choose(date);
    if (onTaken_) onTaken_(selected_);
  });
  // This runs while onMonthShown_ is still empty, so showing the first month calls no callback.
  setSelectedDate(QDate::currentDate());
}

MonthTable::~MonthTable() = default;

void MonthTable::setDateRange(QDate first, QDate last) {
  first_ = first;
  last_ = last;
  // Choosing the chosen day again clamps it into the new range, turning the month if the clamp
  // moved it. Choose clamps with std::clamp, so first must not be after last.
  setSelectedDate(selected_);
}

void MonthTable::setSelectedDate(QDate date) {
  Choose(date);
}

int MonthTable::yearShown() const {
  return days_->Year();
}

int MonthTable::monthShown() const {
  return days_->Month();
}

void MonthTable::showNextMonth() {
  Choose(selected_.addMonths(1));
}

void MonthTable::showPreviousMonth() {
  Choose(selected_.addMonths(-1));
}

void MonthTable::SetOnMonthShown(std::function<void(int, int)> onMonthShown) {
  onMonthShown_ = std::move(onMonthShown);
}

void MonthTable::SetOnTaken(std::function<void(QDate)> onTaken) {
  onTaken_ = std::move(onTaken);
}

void MonthTable::AnnounceMonth() {
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
  // Nothing is sent when the table has no accessible table interface or the current cell has no
  // accessible cell.
  if (table == nullptr || table->tableInterface() == nullptr) return;
  const QModelIndex current = currentIndex();
  QAccessibleInterface* day = table->tableInterface()->cellAt(current.row(), current.column());
  if (day == nullptr) return;
  // The chosen day holds the focus for a screen reader (on opening, the table itself took it
  // last), and its month is what has changed.
  if (hasFocus()) {
    // The focus event goes out only while the table has the focus; the description change goes out
    // either way.
    QAccessibleEvent focused(day, QAccessible::Focus);
    QAccessible::updateAccessibility(&focused);
  }
  QAccessibleEvent described(day, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&described);
}

QSize MonthTable::sizeHint() const {
  const int frame = 2 * frameWidth();
  // The fixed section sizes give the size directly: seven columns wide, the header plus six rows
  // high, and the frame counted on both sides.
  return {horizontalHeader()->defaultSectionSize() * kDaysPerWeek + frame,
          horizontalHeader()->sizeHint().height() +
              verticalHeader()->defaultSectionSize() * kWeeks + frame};
}

void MonthTable::keyPressEvent(QKeyEvent* event) {
  // A key with any modifier but the keypad's goes to the table's default handling, so the number
  // pad's arrows still move the day here.
  if (event->modifiers() & ~Qt::KeypadModifier) {
    QTableView::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Left:
      Choose(selected_.addDays(-1));
      return;
    case Qt::Key_Right:
      Choose(selected_.addDays(1));
      return;
    case Qt::Key_Up:
      // A move by a week from the top row crosses into the month before, and Choose turns the
      // table to it.
      Choose(selected_.addDays(-kDaysPerWeek));
      return;
    case Qt::Key_Down:
      Choose(selected_.addDays(kDaysPerWeek));
      return;
    case Qt::Key_PageUp:
      showPreviousMonth();
      return;
    case Qt::Key_PageDown:
      showNextMonth();
      return;
    case Qt::Key_Home:
      Choose(QDate(selected_.year(), selected_.month(), 1));
      return;
    case Qt::Key_End:
      Choose(QDate(selected_.year(), selected_.month(), selected_.daysInMonth()));
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // These keys take the chosen day without moving it.
    case Qt::Key_Space:
      if (onTaken_) onTaken_(selected_);
      return;
    default:
      QTableView::keyPressEvent(event);
  }
}

void MonthTable::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  const QDate date = current.data(kDateRole).toDate();
  // Only a valid date inside the range becomes the chosen day; any other current cell leaves
  // selected_ as it was.
  if (date.isValid() && date >= first_ && date <= last_) selected_ = date;
}

void MonthTable::Choose(QDate date) {
  if (!date.isValid()) return;
  // Clamping first means an arrow pressed at either end of the range stays on that end.
  selected_ = std::clamp(date, first_, last_);
  const bool turned = days_->Show(selected_);
  // The clamped date lies in the month that Show has just put on the grid, so its index is valid.
  const QModelIndex index = days_->IndexOf(selected_);
  setCurrentIndex(index);
  selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
  // Moves within the month shown stop here, because the callback and the announcement belong to a
  // turn of the month.
  if (!turned) return;
  if (onMonthShown_) onMonthShown_(days_->Year(), days_->Month());
  if (hasFocus()) AnnounceMonth();
}
