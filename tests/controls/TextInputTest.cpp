/*
 * Tests ByteLimitedEdit and MemoEdit, whose limit counts the bytes of the Cp932 text that Text()
 * returns. The tests cover typing, input method commits, pasting, Enter, Tab and text set by the
 * program.
 */
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include "controls/ByteLimitedEdit.h"
#include "controls/JapaneseDesktop.h"
#include "controls/MemoEdit.h"
#include "controls/QtText.h"
#include "platform/MessageText.h"
#include "tests/support/KeyInput.h"

namespace {

QFont InputFont() {
  return WindowsFont(FontFace::Mincho, 15);
}

// The case strings are UTF-8 source text, turned into QString for typing.
QString Q(const char* utf8) {
  return QString::fromUtf8(utf8);
}

}  // namespace

TEST(ByteLimitedEdit, TypingStopsAtTheLimitInBytes) {
  struct Case {
    const char* what;
    QString typed;
    std::string kept;
  };
  // Kanji count two bytes each and half-width katakana one. Ten kanji fill 20 bytes exactly, 19
  // letters leave one byte that a kanji cannot use, and twenty half-width katakana fit. A
  // character with no Cp932 form is dropped, and typing goes on after it.
  const Case cases[] = {
      {"21 letters", QString(21, QChar('w')), std::string(20, 'w')},
      {"ten kanji fit exactly", Q("晴天晴天晴天晴天晴天"), Cp932("晴天晴天晴天晴天晴天")},
      {"a kanji with one byte left", Q("abcdefghijklmnopqrs鮎"), "abcdefghijklmnopqrs"},
      {"half-width katakana count one", Q("ﾃﾞｰﾀﾃﾞｰﾀﾃﾞｰﾀﾃﾞｰﾀﾃﾞｰﾀﾃﾞｰﾀ"),
       Cp932("ﾃﾞｰﾀﾃﾞｰﾀﾃﾞｰﾀﾃﾞｰﾀﾃﾞｰﾀ")},
      {"a character with no CP932 form", Q("a🐟b"), "ab"},
  };
  for (const auto& c : cases) {
    ByteLimitedEdit edit(nullptr, InputFont(), 20, InputMethodMode::Hiragana);
    TypeText(edit, c.typed);
    EXPECT_EQ(edit.Text(), c.kept) << c.what;
  }
}

TEST(ByteLimitedEdit, InputMethodCommitsAndPastesAreCutToFit) {
  ByteLimitedEdit edit(nullptr, InputFont(), 10, InputMethodMode::Hiragana);
  TypeText(edit, Q("abcd"));
  CommitText(edit, Q("鮎鮎鮎鮎"));  // 8 bytes into 6 left
  // Three of the four committed kanji fit: 4 letters plus 3 kanji of 2 bytes each is 10 bytes.
  EXPECT_EQ(edit.Text(), "abcd" + Cp932("鮎鮎鮎"));
  edit.clear();
  QApplication::clipboard()->setText(Q("0123456789abc"));
  TypeText(edit, Q("xy"));
  // The paste is cut the same way: 'xy' leaves 8 bytes, so only 01234567 goes in.
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.Text(), "xy01234567");
}

TEST(ByteLimitedEdit, TextFromTheProgramIsShownWholeAndComesBackAsItWas) {
  ByteLimitedEdit edit(nullptr, InputFont(), 20, InputMethodMode::Closed);
  const std::string long_ = std::string(30, 'n');
  // Text set by the program is not cut to the limit, so all 30 characters show.
  edit.SetText(long_);
  EXPECT_EQ(edit.text().size(), 30);
  EXPECT_EQ(edit.Text(), long_);
  TypeText(edit, Q("x"));  // longer than the limit already: nothing more goes in
  EXPECT_EQ(edit.Text(), long_);
  QTest::keyClick(&edit, Qt::Key_End);
  QTest::keyClick(&edit, Qt::Key_Backspace);
  // Deleting still works while the text is over the limit, taking 30 characters down to 29.
  EXPECT_EQ(edit.Text(), std::string(29, 'n'));
  const std::string damaged = "ab\x81";  // a lead byte with nothing after it
  edit.SetText(damaged);
  // Bytes that do not form a complete character still come back unchanged from Text().
  EXPECT_EQ(edit.Text(), damaged);
}

TEST(MemoEdit, LineBreaksCountTwoAndEnterBreaksTheLine) {
  MemoEdit memo(nullptr, InputFont(), 10, InputMethodMode::Hiragana);
  TypeText(memo, Q("abcd"));
  QTest::keyClick(&memo, Qt::Key_Return);
  TypeText(memo, Q("efgh"));
  EXPECT_EQ(memo.Text(), "abcd\r\nefgh");  // 10 bytes
  QTest::keyClick(&memo, Qt::Key_Return);  // no room for two more
  TypeText(memo, Q("i"));
  // 'abcd', CR LF and 'efgh' make exactly 10 bytes, so neither the second Enter nor 'i' adds
  // anything.
  EXPECT_EQ(memo.Text(), "abcd\r\nefgh");
  // SetText accepts text over the limit of 10, as the single-line edit does, and Text() returns it
  // with its CR LF intact.
  memo.SetText(Cp932("一行目\r\n二行目は長い二行目"));
  EXPECT_EQ(memo.Text(), Cp932("一行目\r\n二行目は長い二行目"));
}

TEST(MemoEdit, TabLeavesTheMemo) {
  QWidget window;
  MemoEdit memo(&window, InputFont(), 200, InputMethodMode::Hiragana);
  ByteLimitedEdit next(&window, InputFont(), 20, InputMethodMode::Closed);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  memo.setFocus();
  // Tab moves focus on to the next edit instead of going into the memo as a character.
  QTest::keyClick(&memo, Qt::Key_Tab);
  EXPECT_EQ(memo.Text(), "");
  EXPECT_TRUE(next.hasFocus());
}

TEST(ByteLimitedEdit, TextPutInByTheProgramShowsItsBeginning) {
  // Typing still goes in after text longer than the limit is set, unlike the limit of 20 above, so
  // a limit of 0 stops no typing.
  ByteLimitedEdit edit(nullptr, InputFont(), 0, InputMethodMode::Closed);
  edit.resize(80, 25);
  edit.show();
  TypeText(edit, Q("typed first"));
  edit.SetText(Cp932("/home/釣果記録/1234567890123456/PicData/1234567890123456.jpeg"));
  // After SetText the cursor is at the start, wherever the earlier typing had left it.
  EXPECT_EQ(edit.cursorPosition(), 0);
  // The box is scrolled to its first character.
  EXPECT_LT(edit.inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 10);
  // The user's own typing still goes where the cursor is.
  QTest::keyClick(&edit, Qt::Key_End);
  TypeText(edit, Q("!"));
  // End followed by typing appends after the program's text.
  EXPECT_TRUE(edit.Text().ends_with(".jpeg!"));
}
