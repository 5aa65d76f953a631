/*
 * Checks how a failure is shown: the text FailureBoxText makes from a message, and the box
 * ReportFailure opens, whose properties Record copies into a FailureBoxSeen before a ModalAnswer
 * action closes it. Each test sets up its ModalAnswer before the call that opens the box, and
 * Answered then tells how many boxes that ModalAnswer answered.
 */
#include "app/FailureReport.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

#include "platform/MessageText.h"
#include "tests/app/FailureBoxSeen.h"
#include "tests/support/ModalAnswer.h"

namespace {

// The cases expect no period when the last byte is at or below 0x2E, the period itself, as with
// ')' 0x29, '-' 0x2D, a space or a line end, unless that byte ends a double-byte character; an
// empty message stays empty.
TEST(FailureReport, AddsAPeriodAfterADoubleByteCharacterOrASingleByteOneAboveThePeriod) {
  struct Case {
    std::string message, shown;
  };
  const Case cases[] = {
      {"abc", "abc."},
      {"123", "123."},
      {Cp932("終わり。"), Cp932("終わり。.")},
      {Cp932("ソ"), Cp932("ソ.")},  // its second byte is 0x5C
      {Cp932("ｱ"), Cp932("ｱ.")},    // half-width katakana: one byte above 0x2E
      {"a/", "a/."},                // 0x2F, the first code above the period
      {"ends.", "ends."},
      {"ends)", "ends)"},
      {"it's'", "it's'"},
      {"a-", "a-"},
      {"ends ", "ends "},
      {"line\r\n", "line\r\n"},
      {"", ""},
      {"'' is not a valid date", "'' is not a valid date."},
      {"a\x81", "a\x81."},  // a lead byte at the end stands alone, above the period
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureBoxText(c.message), c.shown) << c.message;
  }
}

TEST(FailureReport, ShowsTheStandardBoxWithTheTitleTheStopIconAndOneOkButton) {
  FailureBoxSeen seen;
  ModalAnswer answer(Record(seen, ModalAnswer::Key(Qt::Key_Return)));
  // CRLF is expected to become LF, '<b>' to stay literal because the format is plain text, and a
  // period to follow because '>' is above 0x2E.
  ReportFailure(Failure(Cp932("一行目\r\n二行目 <b>")));
  ASSERT_EQ(answer.Answered(), 1);
  EXPECT_TRUE(seen.isMessageBox);
  EXPECT_EQ(seen.caption, "app_tests");
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.text, QString::fromUtf8("一行目\n二行目 <b>."));
  EXPECT_EQ(seen.format, Qt::PlainText);
  EXPECT_EQ(seen.buttons, QStringList{"OK"});
  EXPECT_EQ(seen.modality, Qt::ApplicationModal);
  EXPECT_LE(seen.offCentre.manhattanLength(), 4);
}

// Each way of answering must close the box exactly once and leave no modal widget active, so the
// next iteration starts with none open.
TEST(FailureReport, EnterSpaceEscapeTheButtonAndTheCloseButtonAllJustCloseTheBox) {
  const ModalAnswer::Action answers[] = {
      ModalAnswer::Key(Qt::Key_Return),
      ModalAnswer::Key(Qt::Key_Space),
      ModalAnswer::Key(Qt::Key_Escape),
      ModalAnswer::Click("OK"),
      ModalAnswer::Close(),
  };
  for (std::size_t i = 0; i < std::size(answers); ++i) {
    ModalAnswer answer(answers[i]);
    ReportFailure(Failure("x"));
    EXPECT_EQ(answer.Answered(), 1) << "answer " << i;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "answer " << i;
  }
}

TEST(FailureReport, AnEmptyMessageGivesABoxWithoutText) {
  FailureBoxSeen seen;
  ModalAnswer answer(Record(seen, ModalAnswer::Key(Qt::Key_Escape)));
  ReportFailure(Failure(""));
  ASSERT_EQ(answer.Answered(), 1);
  EXPECT_EQ(seen.text, "");
}

TEST(FailureReport, TheBoxIsInTheWindowsFontAndWideEnoughForItsCaption) {
  FailureBoxSeen seen;
  ModalAnswer answer(Record(seen, ModalAnswer::Key(Qt::Key_Escape)));
  ReportFailure(Failure(""));
  ASSERT_EQ(answer.Answered(), 1);
  EXPECT_EQ(seen.font.family(), QStringLiteral("IPAGothic"));
  EXPECT_EQ(seen.font.pixelSize(), 12);
  // The caption in a bold title font, and beside it the window's icon and three buttons.
  QFont title = seen.font;
  title.setBold(true);
  // With a caption 60 px wide in bold, for instance, the box must be at least 60 + 96 = 156 px
  // wide.
  EXPECT_GE(seen.size.width(), QFontMetrics(title).horizontalAdvance(seen.caption) + 4 * 24);
}

TEST(FailureReport, ALongTextWrapsWithinHalfTheScreenWidthAsTheMessageDialogDoes) {
  FailureBoxSeen seen;
  ModalAnswer answer(Record(seen, ModalAnswer::Key(Qt::Key_Escape)));
  const std::string message =
      Cp932("この日付を設定するには ShowCheckbox モードになっている必要があります。");
  ReportFailure(Failure(message));
  ASSERT_EQ(answer.Answered(), 1);
  // Half the whole screen width, not of the work area: on a 1280 px screen the text must wrap
  // within 640 px.
  const int limit = QGuiApplication::primaryScreen()->geometry().width() / 2;
  const QRect wrapped = QFontMetrics(seen.font).boundingRect(
      QRect(0, 0, limit, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs,
      seen.text);
  EXPECT_GE(seen.textRoom, wrapped.width());
  EXPECT_GE(seen.textHeight, wrapped.height());
  // Together with the check above, this bounds the label to the wrapped text's height plus less
  // than one line, so no extra line is laid out.
  EXPECT_LT(seen.textHeight, wrapped.height() + QFontMetrics(seen.font).height());  // no more lines
}

TEST(FailureReport, CancelsAMouseCaptureAndDropsAnAbortFailure) {
  QPushButton capturing("capturing");
  capturing.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&capturing));

  capturing.grabMouse();
  // Starts at the capturing button, so the check below fails if the callback never runs.
  QWidget* grabberWhileOpen = &capturing;
  ModalAnswer shown([&](QWidget& dialog) {
    grabberWhileOpen = QWidget::mouseGrabber();
    dialog.close();
  });
  ReportFailure(Failure("x"));
  EXPECT_EQ(shown.Answered(), 1);
  EXPECT_EQ(grabberWhileOpen, nullptr);

  capturing.grabMouse();
  ModalAnswer none(ModalAnswer::Close());
  // An abort failure opens no box, yet the grab must still be released.
  ReportFailure(AbortFailure());
  EXPECT_EQ(none.Answered(), 0);
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

}  // namespace
