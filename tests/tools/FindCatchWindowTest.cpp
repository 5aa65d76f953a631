/*
 * Tests of the catch-finding window, driven by keystrokes, a clipboard paste, the accessibility
 * interface and mouse clicks. Each test builds a fresh fixture that fills a FakeCatchLog with four
 * entries before presenting the window. The tests then read back the results grid, the count label
 * and the log rows the window asked the fake to show.
 */
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "controls/ByteLimitedEdit.h"
#include "controls/QtText.h"
#include "platform/JapaneseLocale.h"
#include "tests/support/KeyInput.h"
#include "tests/tools/FakeCatchLog.h"
#include "tools/DayRangeEdit.h"
#include "tools/UfindCatch.h"

namespace {

class FindCatchWindowTest : public testing::Test {
 protected:
  FindCatchWindowTest() {
    // These become log rows 0 to 3 in this order. The tests below rely on イワナ being row 0 and いわな
    // being row 3.
    catchLog.Add("2024/04/01", "イワナ", "32cm", "奥只見", "雪代の淵");
    catchLog.Add("2024/05/10", "ﾔﾏﾒ", "25cm", "奥只見");
    catchLog.Add("2025/06/12", "Ayu", "21cm", "North Bank");
    catchLog.Add("2025/07/01", "いわな", "1尺", "銀山平");
    // The window must be active before the tests send it keys, or the key events would not reach
    // the edit.
    window.Present();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  void Type(const char* utf8) { TypeText(*window.edtFindText, QString::fromUtf8(utf8)); }
  // The names the results show, in their order.
  std::vector<std::string> ResultNames() {
    std::vector<std::string> names;
    const auto* model = window.grdResults->model();
    for (int row = 0; row < model->rowCount(); ++row)
      names.push_back(model->index(row, 1).data().toString().toStdString());
    return names;
  }
  void DoubleClickResult(int result) {
    const QRect cell = window.grdResults->visualRect(window.grdResults->model()->index(result, 1));
    // The press and release of the first click come before the double-click event.
    QTest::mouseClick(window.grdResults->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(window.grdResults->viewport(), Qt::LeftButton, {}, cell.center());
  }

  FakeCatchLog catchLog;
  // This member is declared after catchLog, so the log already exists when the window is built on
  // it.
  TfrmFindCatch window{catchLog};
};

}  // namespace

TEST_F(FindCatchWindowTest, ResultsFollowEachKeystroke) {
  EXPECT_EQ(ResultNames().size(), 4u);  // nothing typed: every catch
  EXPECT_EQ(window.lblCount->text(), QStringLiteral("4 件"));
  // Half-width katakana matches both the katakana and the hiragana spelling, so the search folds
  // character width and kana.
  Type("ｲﾜ");
  EXPECT_EQ(ResultNames(), (std::vector<std::string>{"イワナ", "いわな"}));
  // Typing appends to the query, giving "ｲﾜﾅ 銀山". Each word must match some field: イワナ drops out
  // because its place is 奥只見, not 銀山平.
  Type("ﾅ 銀山");
  EXPECT_EQ(ResultNames(), std::vector<std::string>{"いわな"});
  EXPECT_EQ(window.lblCount->text(), QStringLiteral("1 件"));
  // Ctrl+A selects the whole query, so the next typing replaces it.
  QTest::keyClick(window.edtFindText, Qt::Key_A, Qt::ControlModifier);
  // Full-width capitals match "Ayu", so case and width are folded too.
  TypeText(*window.edtFindText, QStringLiteral("ＡＹＵ"));
  EXPECT_EQ(ResultNames(), std::vector<std::string>{"Ayu"});
  // The result's columns: date, name, size, place.
  const auto* model = window.grdResults->model();
  EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("2025/06/12"));
  EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("21cm"));
  EXPECT_EQ(model->index(0, 3).data().toString(), QStringLiteral("North Bank"));
}

TEST_F(FindCatchWindowTest, CharactersOutsideTheCodePageAreLeftOutAndSaid) {
  const QString leftOut = QStringLiteral("（Shift-JIS にない文字は検索語から除きました）");
  // Set through the accessibility interface, as a screen reader or a typing tool does.
  QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(window.edtFindText);
  ASSERT_NE(edit, nullptr);
  // The emoji lies outside Shift-JIS. It is dropped from the edit, and the count carries the note
  // saying so.
  edit->setText(QAccessible::Value, QStringLiteral("イワナ\U0001F41F"));
  EXPECT_EQ(window.edtFindText->text(), QStringLiteral("イワナ"));
  EXPECT_EQ(ResultNames(), (std::vector<std::string>{"イワナ", "いわな"}));
  EXPECT_EQ(window.lblCount->text(), QStringLiteral("2 件") + leftOut);

  // Pasted.
  window.edtFindText->clear();
  QGuiApplication::clipboard()->setText(QStringLiteral("Nor\u2603th"));
  QTest::keyClick(window.edtFindText, Qt::Key_V, Qt::ControlModifier);
  // The character between "Nor" and "th" is dropped from the paste in the same way.
  EXPECT_EQ(window.edtFindText->text(), QStringLiteral("North"));
  EXPECT_EQ(ResultNames(), std::vector<std::string>{"Ayu"});
  EXPECT_EQ(window.lblCount->text(), QStringLiteral("1 件") + leftOut);

  // The next change of the query is told without the note.
  window.edtFindText->clear();
  Type("ayu");
  // The note belongs only to the change that dropped characters.
  EXPECT_EQ(window.lblCount->text(), QStringLiteral("1 件"));
}

TEST_F(FindCatchWindowTest, TheDateRangeNarrowsTheResults) {
  Type("奥只見");
  EXPECT_EQ(ResultNames().size(), 2u);
  // The range includes its first day: ﾔﾏﾒ, dated 2024/05/10, stays, while イワナ, dated 2024/04/01,
  // goes.
  window.dateRange->SetRange(*japanese_locale::ParseShortDate("2024/05/10"),
                             *japanese_locale::ParseShortDate("2025/12/31"));
  EXPECT_EQ(ResultNames(), std::vector<std::string>{"ﾔﾏﾒ"});
  QTest::mouseClick(window.dateRange->cbUse, Qt::LeftButton);  // the range off again
  EXPECT_FALSE(window.dateRange->cbUse->isChecked());
  EXPECT_EQ(ResultNames().size(), 2u);
}

TEST_F(FindCatchWindowTest, EnterOrADoubleClickShowsTheCatchInTheLog) {
  Type("いわな");
  // Enter in the text box: the first result.
  QTest::keyClick(window.edtFindText, Qt::Key_Return);
  EXPECT_EQ(catchLog.shown, std::vector<int>{0});
  // Down to the second result and Enter on it.
  window.grdResults->setFocus();
  QTest::keyClick(window.grdResults, Qt::Key_Down);
  QTest::keyClick(window.grdResults, Qt::Key_Return);
  // The second result is いわな, which is log row 3.
  EXPECT_EQ(catchLog.shown, (std::vector<int>{0, 3}));
  DoubleClickResult(0);
  EXPECT_EQ(catchLog.shown, (std::vector<int>{0, 3, 0}));
}

TEST_F(FindCatchWindowTest, AResultOfAnEarlierLogIsFoundAgainNotShown) {
  Type("いわな");
  // The first catch goes while the results stand: the second result no longer names row 3.
  catchLog.store.MoveCurrent(-catchLog.store.EntryCount());
  catchLog.store.Delete();
  catchLog.store.AcceptAllChanges();
  window.grdResults->setFocus();
  QTest::keyClick(window.grdResults, Qt::Key_Down);
  // Enter on a result from before the change shows nothing. It runs the search again instead,
  // leaving one result.
  QTest::keyClick(window.grdResults, Qt::Key_Return);
  EXPECT_TRUE(catchLog.shown.empty());
  EXPECT_EQ(ResultNames(), std::vector<std::string>{"いわな"});
  QTest::keyClick(window.grdResults, Qt::Key_Return);
  // The refreshed result now names いわな at row 2.
  EXPECT_EQ(catchLog.shown, std::vector<int>{2});
}
