/*
 * Tests the grid that shows a RecordStore's entries, driving the store directly or sending keys,
 * mouse and wheel events to the view, then reading the result back through the view's model. The
 * GridTest fixture starts each test with a closed store and a shown grid bound to it, and OpenFile
 * brings in a catch log written to a temporary folder. The grid follows whatever the store does
 * without being told, so a test can change the store and check the grid at once. The checks cover
 * column widths, cell text, the read-only cell box, the cell-click callback, and keeping the
 * current entry in view.
 */
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "controls/DataGrid.h"
#include "controls/JapaneseDesktop.h"
#include "platform/MessageText.h"
#include "storage/RecordStore.h"
#include "tests/support/KeyInput.h"
#include "tests/support/TempFolder.h"

namespace {

// Only Date and Weather have fixed widths (70 and 79). A width of 0 leaves the width to the grid:
// 64 on a closed store, or taken from the field's width once a file is open (see the width test).
std::vector<GridColumn> Columns() {
  const auto column = [](const char* field, const char* title, int width) {
    return GridColumn{field, Cp932(title), Qt::AlignHCenter, Qt::AlignLeft, width};
  };
  return {column("Date", "日付", 70),    column("Weather", "天候", 79), column("Name", "名称", 0),
          column("Size", "サイズ", 0),   column("Place", "場所", 0),    column("Memo", "メモ", 0),
          column("PicName", "画像名", 0)};
}

// Only Name's WIDTH varies, so the width test can check that a field's byte width reaches its
// column. Memo is bin.hex, with no WIDTH at all.
std::string Document(const std::string& nameWidth, const std::string& rows) {
  return "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET "
         "Version=\"2.0\"><METADATA><FIELDS>"
         "<FIELD attrname=\"Date\" fieldtype=\"date\"/>"
         "<FIELD attrname=\"Weather\" fieldtype=\"string\" WIDTH=\"20\"/>"
         "<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"" +
         nameWidth +
         "\"/>"
         "<FIELD attrname=\"Size\" fieldtype=\"string\" WIDTH=\"20\"/>"
         "<FIELD attrname=\"Place\" fieldtype=\"string\" WIDTH=\"20\"/>"
         "<FIELD attrname=\"Memo\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
         "<FIELD attrname=\"PicName\" fieldtype=\"string\" WIDTH=\"20\"/>"
         "</FIELDS><PARAMS/></METADATA><ROWDATA>" +
         rows + "</ROWDATA></DATAPACKET>";
}

// Only the first row has a date and a memo ("m"). This lets the tests tell "(MEMO)" apart from
// "(Memo)", and the accessible description from its absence.
const std::string kThreeRows =
    "<ROW Date=\"20050612\" Name=\"ayu\" Memo=\"m\"/><ROW Name=\"iwana\"/><ROW Name=\"koi\"/>";

// The store is declared before the grid because members are built in declaration order and the
// grid takes the store when it is built. The grid is resized and shown so that visualRect, rowAt
// and the scroll bar have real geometry.
class GridTest : public testing::Test {
 protected:
  GridTest() {
    store.Close();
    grid.resize(944, 281);
    grid.show();
  }
  // The grid is given no notice of the open; the tests rely on it following the store.
  void OpenFile(const std::string& document) {
    folder.Write("log.xml", document);
    store.SetFileName(folder.Path("log.xml"));
    store.Open();
  }
  std::vector<int> Widths() {
    std::vector<int> widths;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
      widths.push_back(grid.columnWidth(c));
    return widths;
  }
  QString Cell(int row, int column) { return grid.model()->index(row, column).data().toString(); }
  // The point is in viewport coordinates, which is what the mouse events on grid.viewport()
  // expect.
  QPoint CellCentre(int row, int column) {
    return grid.visualRect(grid.model()->index(row, column)).center();
  }

  TempFolder folder;
  RecordStore store{"cdsFish", StoredEmptyStructure()};
  DataGrid grid{nullptr, store, Columns(), WindowsFont(FontFace::ProportionalGothic, 12)};
  // Counts calls of the callback given to SetOnCellClick.
  int clicks = 0;
};

}  // namespace

// The header title goes in through Cp932 but comes back as ordinary Unicode text.
TEST_F(GridTest, AClosedStoreShowsOneBlankRowInColumnsOf64) {
  EXPECT_EQ(grid.model()->rowCount(), 1);
  EXPECT_EQ(Widths(), (std::vector<int>{70, 79, 64, 64, 64, 64, 64}));
  for (int c = 0; c < 7; ++c)
    EXPECT_EQ(Cell(0, c), "");
  EXPECT_EQ(grid.model()->headerData(3, Qt::Horizontal).toString(), QString::fromUtf8("サイズ"));
}

TEST_F(GridTest, AnOpenFileGivesTheColumnsTheWidthsOfItsFields) {
  // "0" is 6 pixels wide in the grid font: a field of 20 bytes takes 6 x 20 + 4, a memo 6 x 10 + 4.
  OpenFile(Document("30", kThreeRows));
  // Name has WIDTH 30, so 6 x 30 + 4 = 184. Size, Place and PicName have 20, so 124. Memo gets 6 x
  // 10 + 4 = 64. Closing the store sends every width-0 column back to 64.
  EXPECT_EQ(Widths(), (std::vector<int>{70, 79, 184, 124, 124, 64, 124}));
  store.Close();
  EXPECT_EQ(Widths(), (std::vector<int>{70, 79, 64, 64, 64, 64, 64}));
}

TEST_F(GridTest, CellsShowTheStoresTextAndMemosOnlyWhetherTheyHoldText) {
  OpenFile(Document("20", kThreeRows));
  EXPECT_EQ(grid.model()->rowCount(), 3);
  // The stored date 20050612 is shown with slashes.
  EXPECT_EQ(Cell(0, 0), "2005/06/12");
  EXPECT_EQ(Cell(0, 2), "ayu");
  EXPECT_EQ(Cell(0, 5), "(MEMO)");
  EXPECT_EQ(Cell(1, 5), "(Memo)");
  store.Append();
  store.SetFieldText("Name", "new");
  // Append alone is enough for the row to appear, before any Post. The new row also becomes the
  // view's current row.
  EXPECT_EQ(grid.model()->rowCount(), 4);  // the pending entry in its place, as the last row
  EXPECT_EQ(Cell(3, 2), "new");
  EXPECT_EQ(grid.currentIndex().row(), 3);
}

TEST_F(GridTest, NothingCanBeTypedAndTheBoxOverACellIsReadOnly) {
  OpenFile(Document("20", kThreeRows));
  grid.setFocus();
  // Typing a letter must not move the store into editing.
  TypeText(grid, QString::fromUtf8("x"));
  EXPECT_EQ(store.State(), StoreState::Browsing);
  EXPECT_EQ(store.GetFieldText("Name"), "ayu");
  // Both F2 and Return open the box. The editor is closed and Escape is sent so the next key
  // starts with no box open.
  for (const Qt::Key key : {Qt::Key_F2, Qt::Key_Return}) {
    grid.setCurrentIndex(grid.model()->index(0, 2));
    QTest::keyClick(&grid, key);
    auto* box = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr) << key;
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->text(), "ayu");
    grid.closePersistentEditor(grid.currentIndex());
    QTest::keyClick(box, Qt::Key_Escape);
  }
}

TEST_F(GridTest, EscapeCancelsAPendingEntry) {
  OpenFile(Document("20", kThreeRows));
  store.Append();
  store.SetFieldText("Name", "left over");
  // Escape reaches the store through the grid: the appended entry is dropped, not posted.
  QTest::keyClick(&grid, Qt::Key_Escape);
  EXPECT_EQ(store.State(), StoreState::Browsing);
  EXPECT_EQ(store.EntryCount(), 3);
}

TEST_F(GridTest, KeysMoveTheCurrentEntryWithoutACellClick) {
  OpenFile(Document("20", kThreeRows));
  grid.SetOnCellClick([&] { ++clicks; });
  grid.setFocus();
  // Two Downs from row 0 land on row 2 ("koi").
  QTest::keyClick(&grid, Qt::Key_Down);
  QTest::keyClick(&grid, Qt::Key_Down);
  EXPECT_EQ(store.GetFieldText("Name"), "koi");
  QTest::keyClick(&grid, Qt::Key_Up);
  EXPECT_EQ(store.GetFieldText("Name"), "iwana");
  EXPECT_EQ(clicks, 0);
}

TEST_F(GridTest, SpaceShowsTheCurrentRowAsAClickOnItsCellDoes) {
  OpenFile(Document("20", kThreeRows));
  std::vector<std::string> shown;
  grid.SetOnCellClick([&] { shown.push_back(store.GetFieldText("Name")); });
  grid.setFocus();
  QTest::keyClick(&grid, Qt::Key_Down);
  QTest::keyClick(&grid, Qt::Key_Space);
  QTest::keyClick(&grid, Qt::Key_Down);
  QTest::keyClick(&grid, Qt::Key_Space);
  // Only a plain Space counts, so Ctrl+Space adds no name.
  QTest::keyClick(&grid, Qt::Key_Space, Qt::ControlModifier);  // not a plain Space
  EXPECT_EQ(shown, (std::vector<std::string>{"iwana", "koi"}));
  EXPECT_EQ(store.State(), StoreState::Browsing);
}

TEST_F(GridTest, AMemoCellTellsItsTextToAScreenReader) {
  OpenFile(Document("20", kThreeRows));
  const auto description = [&](int row, int column) {
    return grid.model()->index(row, column).data(Qt::AccessibleDescriptionRole);
  };
  EXPECT_EQ(Cell(0, 5), "(MEMO)");
  // The display role gives only "(MEMO)"; the memo text itself travels in the accessible
  // description role.
  EXPECT_EQ(description(0, 5).toString(), "m");
  EXPECT_FALSE(description(1, 5).isValid());  // no memo
  EXPECT_FALSE(description(0, 2).isValid());  // not a memo
  // As assistive technology reads the cell.
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->tableInterface(), nullptr);
  QAccessibleInterface* cell = table->tableInterface()->cellAt(0, 5);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("(MEMO)"));
  EXPECT_EQ(cell->text(QAccessible::Description), QStringLiteral("m"));
}

// Two line edits sit around the grid so that leaving it can be seen in each direction. The window
// must be active, or setFocus has no effect.
TEST(DataGrid, TabWalksTheCellsAndCtrlTabLeavesTheGrid) {
  QWidget window;
  RecordStore store{"cdsFish", StoredEmptyStructure()};
  auto* before = new QLineEdit(&window);
  auto* grid =
      new DataGrid(&window, store, Columns(), WindowsFont(FontFace::ProportionalGothic, 12));
  auto* after = new QLineEdit(&window);
  grid->setGeometry(0, 30, 600, 200);
  after->setGeometry(0, 240, 100, 25);
  window.resize(600, 270);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // From the second cell: where the keys leave the focus, and the cell then current.
  struct Case {
    const char* keys;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QWidget* focused;
    int column;
  };
  const Case cases[] = {
      {"Tab", Qt::Key_Tab, Qt::NoModifier, grid, 2},
      {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, grid, 0},
      {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, after, 1},
      {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, before, 1},
      {"Ctrl+Shift+Tab as Tab", Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, before, 1},
  };
  for (const Case& c : cases) {
    grid->setFocus(Qt::TabFocusReason);
    grid->setCurrentIndex(grid->model()->index(0, 1));
    // Keys go to the window handle, as a keyboard's would, so Qt's own focus chain is exercised,
    // not just the grid's key handler.
    QTest::keyClick(window.windowHandle(), c.key, c.modifiers);
    EXPECT_EQ(QApplication::focusWidget(), c.focused) << c.keys;
    // From column 1, plain Tab and Shift+Tab move within the row. Any Ctrl combination leaves the
    // grid and keeps column 1, and Shift+Ctrl with Key_Tab still counts as backwards.
    EXPECT_EQ(grid->currentIndex().column(), c.column) << c.keys;
  }
}

TEST_F(GridTest, AClickOnACellThatWasNotCurrentRunsTheCellClick) {
  OpenFile(Document("20", kThreeRows));
  grid.SetOnCellClick([&] { ++clicks; });
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(2, 2));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(store.GetFieldText("Name"), "koi");
  // The cell that is current already opens the box instead.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(2, 2));
  EXPECT_EQ(clicks, 1);
  EXPECT_NE(grid.viewport()->findChild<QLineEdit*>(), nullptr);
  // Another cell of the same row was not current: it runs.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(2, 4));
  EXPECT_EQ(clicks, 2);
  // The right button, and the indicator, move nothing into the inputs.
  QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, CellCentre(0, 2));
  const QHeaderView* indicator = grid.verticalHeader();
  QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {},
                    QPoint(4, indicator->sectionViewportPosition(0) + 4));
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(store.GetFieldText("Name"), "ayu");
}

// On a closed store, clicking the same blank cell twice runs the callback twice. With an open
// store, the second click would open the box instead.
TEST_F(GridTest, TheBlankRowOfAClosedStoreStillRunsTheCellClick) {
  grid.SetOnCellClick([&] { ++clicks; });
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(0, 0));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(0, 0));
  EXPECT_EQ(clicks, 2);
}

namespace {

// Entries named row00, row01, ...: more than the grid's height shows.
std::string ManyRows(int count) {
  std::string rows;
  for (int i = 0; i < count; ++i) {
    // Numbers below 10 get a leading zero: 3 gives "row03", 12 gives "row12".
    rows += "<ROW Date=\"20050612\" Name=\"row" + std::string(i < 10 ? "0" : "") +
            std::to_string(i) + "\"/>";
  }
  return rows;
}

bool WhollyInView(const QTableView& grid, int row) {
  const QRect cell = grid.visualRect(grid.model()->index(row, 2));
  // A row off the model gives an invalid rect and so counts as not in view. Only the Name column
  // is checked.
  return cell.isValid() && grid.viewport()->rect().contains(cell);
}

void TurnWheel(QWidget& viewport, int notches) {
  const QPoint at = viewport.rect().center();
  // One notch is 120 units of angle delta. Negative notches turn the wheel towards the user, which
  // moves down the list.
  QWheelEvent wheel(at, viewport.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&viewport, &wheel);
}

// The rows wholly in view, first and last.
std::pair<int, int> RowsInView(const QTableView& grid) {
  int first = grid.rowAt(0);
  int last = grid.rowAt(grid.viewport()->height() - 1);
  // rowAt can return a row only partly shown at either edge; stepping inward leaves the rows fully
  // shown.
  if (!WhollyInView(grid, first)) ++first;
  if (!WhollyInView(grid, last)) --last;
  return {first, last};
}

}  // namespace

TEST_F(GridTest, ASlipIntoTheNextCellOfTheRowStillRunsTheCellClick) {
  OpenFile(Document("20", kThreeRows));
  grid.SetOnCellClick([&] { ++clicks; });
  struct Case {
    const char* what;
    int currentRow;
    int pressedRow;
    int releasedRow;
    int clicks;
  };
  // Each press is 4 pixels inside the right edge of a Name cell, and each release is 10 pixels
  // further right, in Size. The third case also drops one row height, so the release lands on
  // another row: the count stays 2, but the store still moves to row 1.
  const Case cases[] = {
      {"from the name into the size", 0, 2, 2, 1},
      {"from the current name into the size", 2, 2, 2, 2},
      {"into the row below", 2, 0, 1, 2},
  };
  for (const auto& c : cases) {
    grid.setCurrentIndex(grid.model()->index(c.currentRow, 2));
    const QRect name = grid.visualRect(grid.model()->index(c.pressedRow, 2));
    const QPoint pressed(name.right() - 4, name.center().y());
    const QPoint released = pressed + QPoint(10, (c.releasedRow - c.pressedRow) * name.height());
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, pressed);
    QTest::mouseMove(grid.viewport(), released);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, released);
    EXPECT_EQ(clicks, c.clicks) << c.what;
    EXPECT_EQ(store.CurrentRow(), c.releasedRow) << c.what;
  }
  // A slip never opens the box, even when the pressed cell was current.
  EXPECT_EQ(grid.viewport()->findChild<QLineEdit*>(), nullptr);
}

TEST_F(GridTest, TypingALetterOrDigitMovesNothing) {
  OpenFile(Document("20", kThreeRows));
  grid.setFocus();
  struct Case {
    int row;
    int column;
    const char* typed;
  };
  // Each typed text begins another row's text in the current column.
  const Case cases[] = {{0, 2, "koi"}, {0, 2, "i"}, {1, 0, "2005"}};
  for (const auto& c : cases) {
    grid.setCurrentIndex(grid.model()->index(c.row, c.column));
    TypeText(grid, QString::fromLatin1(c.typed));
    EXPECT_EQ(grid.currentIndex().row(), c.row) << c.typed;
    EXPECT_EQ(store.CurrentRow(), c.row) << c.typed;
  }
}

TEST_F(GridTest, TheCurrentRowIsWhollyInViewAfterEachChange) {
  OpenFile(Document("20", ManyRows(30)));
  struct Step {
    const char* what;
    std::function<void()> act;
  };
  const Step steps[] = {
      {"add",
       [&] {
         store.Append();
         store.SetFieldText("Name", "added");
         store.Post();
         store.AcceptAllChanges();
       }},
      {"update",
       [&] {
         store.Edit();
         store.SetFieldText("Name", "updated");
         store.Post();
         store.AcceptAllChanges();
       }},
      {"delete the last",
       [&] {
         store.Delete();
         store.AcceptAllChanges();
       }},
      {"delete one in the middle",
       [&] {
         // The move is relative: 12 rows up from the current entry.
         store.MoveCurrent(-12);
         store.Delete();
         store.AcceptAllChanges();
       }},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(grid.currentIndex().row(), store.CurrentRow()) << step.what;
    EXPECT_TRUE(WhollyInView(grid, store.CurrentRow())) << step.what;
    // The view scrolls by whole rows: the top one never half under the title row.
    EXPECT_EQ(grid.rowViewportPosition(grid.rowAt(0)), 0) << step.what;
  }
}

TEST_F(GridTest, TheWheelMovesTheCurrentEntryByTheRowsItScrolls) {
  OpenFile(Document("20", ManyRows(40)));
  const int lines = QApplication::wheelScrollLines();
  const int last = 39;
  struct Step {
    int notches;  // towards the user: down the list
    int current;
  };
  // With 3 lines a notch, the current row goes 3, 9, 6, then clamps at 39, then 30, 33 and back to
  // 0.
  const Step steps[] = {{-1, lines},           {-2, 3 * lines},        {1, 2 * lines}, {-20, last},
                        {3, last - 3 * lines}, {-1, last - 2 * lines}, {20, 0}};
  for (const auto& step : steps) {
    TurnWheel(*grid.viewport(), step.notches);
    EXPECT_EQ(store.CurrentRow(), step.current) << step.notches;
    EXPECT_EQ(grid.currentIndex().row(), step.current) << step.notches;
    EXPECT_TRUE(WhollyInView(grid, step.current)) << step.notches;
  }
}

TEST_F(GridTest, TheScrollBarTakesTheCurrentEntryToTheNearestRowInView) {
  OpenFile(Document("20", ManyRows(40)));
  QApplication::processEvents();  // the scroll bar appears
  QScrollBar& bar = *grid.verticalScrollBar();
  QStyleOptionSlider slider;
  slider.initFrom(&bar);
  slider.subControls = QStyle::SC_All;
  slider.orientation = Qt::Vertical;
  // The option is refilled on every call, so the rects match the bar's position at that moment.
  const auto part = [&](QStyle::SubControl control) {
    slider.minimum = bar.minimum();
    slider.maximum = bar.maximum();
    slider.sliderPosition = slider.sliderValue = bar.value();
    slider.singleStep = bar.singleStep();
    slider.pageStep = bar.pageStep();
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &slider, control, &bar);
  };
  // A click below the handle pages down: the current entry, above the view now, comes to its
  // first row.
  QTest::mouseClick(&bar, Qt::LeftButton, {}, part(QStyle::SC_ScrollBarAddPage).center());
  ASSERT_GT(bar.value(), 0);
  // Paging leaves row 0 above the view, so the current entry moves to the first row wholly shown.
  EXPECT_EQ(store.CurrentRow(), RowsInView(grid).first);
  // Dragging the handle to the top leaves the current entry below the view: it comes to the
  // last row wholly in view.
  const QPoint handle = part(QStyle::SC_ScrollBarSlider).center();
  QTest::mousePress(&bar, Qt::LeftButton, {}, handle);
  // Dragging by the bar's full height is enough to reach value 0 from anywhere on the bar.
  QTest::mouseMove(&bar, handle - QPoint(0, bar.height()));
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, handle - QPoint(0, bar.height()));
  ASSERT_EQ(bar.value(), 0);
  EXPECT_EQ(store.CurrentRow(), RowsInView(grid).second);
  EXPECT_EQ(grid.currentIndex().row(), store.CurrentRow());
}
