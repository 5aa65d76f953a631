#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>

#include "app/Startup.h"
#include "catchlog/Utarnwick.h"
#include "controls/ByteLimitedEdit.h"

// The whole program, driven by events as a user drives it, for the tests that run two copies:
//   two_copies_child FOLDER NAME
// takes FOLDER as its own folder, opens XmlData/log.xml through "開く" and its dialog, and, when
// that worked, adds an entry named NAME with "新規ﾃﾞｰﾀ作成" and "追加". It prints the text of
// any failure box (as "box: " and the text in UTF-8), then "added" or "refused", then "ready",
// and runs on until it is told to end.
namespace {

// Answers the open dialog with the data file's name and closes every other box with Enter,
// printing what it said.
class Answerer {
 public:
  Answerer() {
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
      QTest::keyClicks(name, QStringLiteral("log.xml"));
      QTest::keyClick(name, Qt::Key_Return);
      return;
    }
    if (auto* message = qobject_cast<QMessageBox*>(box)) {
      std::printf("box: %s\n", message->text().toStdString().c_str());
      std::fflush(stdout);
    }
    QTest::keyClick(box, Qt::Key_Return);
  }

  QTimer poll_;
  QPointer<QWidget> answered_;
};

void Click(QWidget& button) {
  QTest::mouseClick(&button, Qt::LeftButton);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string folder = argv[1];
  const std::string name = argv[2];
  std::unique_ptr<Answerer> answerer;
  return RunTarnwick(argc, argv, [&] {
    TfrmTarnwick& window = *frmTarnwick;
    window.UseExecutableFolder(folder + "/");
    answerer = std::make_unique<Answerer>();
    window.FileOpen->trigger();
    if (window.btnNew->isEnabled()) {
      Click(*window.btnNew);
      QTest::keyClicks(window.edtName, QString::fromStdString(name));
      Click(*window.btnAdd);
      std::puts("added");
    } else {
      std::puts("refused");
    }
    std::puts("ready");
    std::fflush(stdout);
  });
}
