#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <array>
#include <string>

#include "catchlog/Utarnwick.h"
#include "controls/ByteLimitedEdit.h"
#include "controls/DatePicker.h"
#include "controls/MemoEdit.h"
#include "platform/JapaneseLocale.h"
#include "platform/MessageText.h"
#include "tests/storage/CatchLogFixture.h"

// The scripted session of the crash tests: a catch log of three entries, then adds, updates
// and deletes made through the catch log window's handlers, as the user makes them. The child
// that is killed and the test that works out what an uninterrupted run saves share it.
namespace journal_session {

inline std::string InitialCatchLog() {
  return CatchLogDocument(
      "<ROW Date=\"20050612\" Weather=\"fine\" Name=\"ayu\" Memo=\"cold\" PicName=\"a.jpeg\"/>"
      "<ROW Date=\"20050613\" Weather=\"rain\" Name=\"iwana\"/>"
      "<ROW Date=\"20050614\" Name=\"koi\"/>");
}

// Answers the session's boxes as the user does: the open dialog with the data file's name,
// every confirmation with Y.
class Answerer {
 public:
  explicit Answerer(std::string fileName) : fileName_(std::move(fileName)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] { Answer(); });
    poll_.start(10);
  }

 private:
  void Answer() {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr || box == answered_) return;
    answered_ = box;
    if (auto* dialog = qobject_cast<QFileDialog*>(box)) {
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      name->setText(QString::fromStdString(fileName_));
      QTest::keyClick(name, Qt::Key_Return);
    } else {
      QTest::keyClick(box, Qt::Key_Y);
    }
  }

  std::string fileName_;
  QTimer poll_;
  QPointer<QWidget> answered_;
};

inline void TypeEntry(TfrmTarnwick& window, const char* date, const char* name, const char* memo) {
  window.datePicker->SetDayNumber(*japanese_locale::ParseShortDate(date));
  window.edtWeather->SetText(Cp932("晴れ"));
  window.edtName->SetText(Cp932(name));
  window.edtSize->SetText("25cm");
  window.edtPlace->SetText(Cp932("上流"));
  window.mmMemo->SetText(Cp932(memo));
  window.edtPicName->SetText(std::string(name) + ".jpeg");
}

inline void Add(TfrmTarnwick& window, const char* date, const char* name, const char* memo) {
  window.btnNewClick();
  TypeEntry(window, date, name, memo);
  window.btnAddClick();
}

inline void Select(TfrmTarnwick& window, int row) {
  window.cdsFish.MoveCurrent(row - window.cdsFish.CurrentRow());
  window.LoadInputs();
}

inline void Update(TfrmTarnwick& window, int row, const char* name, const char* memo) {
  Select(window, row);
  window.btnEditClick();
  window.edtName->SetText(Cp932(name));
  window.mmMemo->SetText(Cp932(memo));
  window.btnOKClick();
}

inline void Delete(TfrmTarnwick& window, int row) {
  Select(window, row);
  window.btnDelClick();
}

constexpr int kSteps = 7;

// Makes change `step` (1 to kSteps) of the session; each is one accepted change.
inline void MakeChange(TfrmTarnwick& window, int step) {
  switch (step) {
    case 1:
      return Add(window, "2006/07/01", "yamame", "");
    case 2:
      return Add(window, "2006/07/02", "ugui", "二匹\r\n放流");
    case 3:
      return Update(window, 0, "ayu2", "cold");
    case 4:
      return Delete(window, 1);
    case 5:
      return Add(window, "2006/07/05", "nijimasu", "雨");
    case 6:
      return Update(window, 3, "nijimasu", "");
    case 7:
      return Delete(window, 0);
  }
}

}  // namespace journal_session
