#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/Startup.h"
#include "catchlog/Utarnwick.h"
#include "controls/ByteLimitedEdit.h"
#include "storage/JournalOwner.h"

// One copy of the whole program for `make sync-check`, playing one computer of several that
// share a catch-log folder through a sync engine, driven by events as a user drives it:
//   sync_copy FOLDER COMPUTER
// takes FOLDER as its own folder and COMPUTER as the computer's identity, then reads commands
// from its standard input, one a line, and ends each with "done COMMAND":
//   open       "開く" and log.xml in its dialog; prints "entries N" or "refused"
//   add NAME   "新規ﾃﾞｰﾀ作成", NAME typed into 名称, "追加"
//   close      "閉じる", which saves
//   quit       ends the program
// Every box it meets is printed ("box: " and its text in UTF-8) and answered with its first
// button ("はい" for a question).
namespace {

class BoxAnswerer {
 public:
  BoxAnswerer() {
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
    QString text;
    for (const QLabel* label : box->findChildren<QLabel*>())
      text += label->text();
    std::printf("box: %s\n",
                text.replace(QStringLiteral("\n"), QStringLiteral(" ")).toStdString().c_str());
    std::fflush(stdout);
    for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
      if (button->text().startsWith(QStringLiteral("はい"))) {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
      }
    }
    QTest::keyClick(box, Qt::Key_Return);
  }

  QTimer poll_;
  QPointer<QWidget> answered_;
};

void Click(QWidget& button) {
  QTest::mouseClick(&button, Qt::LeftButton);
}

void Run(TfrmTarnwick& window, const std::string& command) {
  if (command == "open") {
    window.FileOpen->trigger();
    if (window.btnNew->isEnabled()) {
      std::printf("entries %d\n", window.cdsFish.EntryCount());
    } else {
      std::puts("refused");
    }
  } else if (command.starts_with("add ")) {
    Click(*window.btnNew);
    QTest::keyClicks(window.edtName, QString::fromStdString(command.substr(4)));
    Click(*window.btnAdd);
  } else if (command == "close") {
    window.FileClose->trigger();
  } else if (command == "quit") {
    window.close();
  }
  std::printf("done %s\n", command.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string folder = argv[1];
  UseComputerIdentity(argv[2]);
  std::unique_ptr<BoxAnswerer> answerer;
  std::unique_ptr<QSocketNotifier> input;
  std::string pending;
  return RunTarnwick(argc, argv, [&] {
    TfrmTarnwick& window = *frmTarnwick;
    window.UseExecutableFolder(folder + "/");
    answerer = std::make_unique<BoxAnswerer>();
    input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(input.get(), &QSocketNotifier::activated, [&] {
      char bytes[256];
      const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
      if (count <= 0) {
        input->setEnabled(false);
        return;
      }
      pending.append(bytes, static_cast<std::size_t>(count));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        const std::string command = pending.substr(0, end);
        pending.erase(0, end + 1);
        Run(*frmTarnwick, command);
      }
    });
    std::puts("ready");
    std::fflush(stdout);
  });
}
