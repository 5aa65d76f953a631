#include <QApplication>
#include <QInputMethodQueryEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "catchlog/Utarnwick.h"
#include "controls/ByteLimitedEdit.h"
#include "controls/DatePicker.h"
#include "controls/MemoEdit.h"
#include "pictures/UpicNameEdit.h"

namespace {

// What an input answers when the input method asks it whether it takes the input method:
// the question Qt's input contexts for IBus and fcitx5 send to the focused object.
QVariant ImEnabledOf(QObject* input) {
  QInputMethodQueryEvent query(Qt::ImEnabled);
  QCoreApplication::sendEvent(input, &query);
  return query.value(Qt::ImEnabled);
}

struct Input {
  const char* name;
  QWidget* widget;
  bool takesInputMethod;
};

// Each input, focused the way the user focuses it, answers the desktop's question with
// its mode: hiragana inputs take the input method, closed ones type directly.
void ExpectEachInputAnswers(QWidget& window, const std::vector<Input>& inputs) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  for (const auto& input : inputs) {
    input.widget->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), input.widget) << input.name;
    EXPECT_EQ(ImEnabledOf(QGuiApplication::focusObject()), QVariant(input.takesInputMethod))
        << input.name;
  }
}

}  // namespace

TEST(InputMethodQuery, CatchLogInputsAnswerImEnabledByTheirMode) {
  TfrmTarnwick window;
  window.FormCreate();
  window.SetInputsEnabled(1);
  ExpectEachInputAnswers(window, {
                                     {"datePicker", window.datePicker, false},
                                     {"edtWeather", window.edtWeather, true},
                                     {"edtName", window.edtName, true},
                                     {"edtSize", window.edtSize, false},
                                     {"edtPlace", window.edtPlace, true},
                                     {"mmMemo", window.mmMemo, true},
                                     {"edtPicName", window.edtPicName, false},
                                     {"edtPicData", window.edtPicData, false},
                                 });
}

TEST(InputMethodQuery, RenameWindowInputsAnswerImEnabledFalse) {
  TfrmPicNameEdit window;
  window.FormCreate();
  ExpectEachInputAnswers(window, {{"edtNewFileName", window.edtNewFileName, false}});
  // Disabled, so never focused, but closed all the same.
  EXPECT_EQ(ImEnabledOf(window.edtOldFileName), QVariant(false));
}
