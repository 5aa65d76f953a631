#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/FailureReport.h"
#include "app/Startup.h"
#include "catchlog/Utarnwick.h"
#include "controls/ByteLimitedEdit.h"
#include "controls/FailureBoundary.h"
#include "controls/FileListBox.h"
#include "pictures/PictureControl.h"
#include "pictures/UpicNameEdit.h"
#include "storage/JournalFormat.h"
#include "tests/storage/CatchLogFixture.h"
#include "tests/support/JournalName.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/TempFolder.h"

namespace {

// Set for the copy of this program that a test starts in a folder of its own.
constexpr const char* kCopyMarker = "TARNWICK_TEST_RUN_AS_COPY";

const std::string kCatchLog =
    CatchLogDocument("<ROW Date=\"20050612\" Name=\"tai\" PicName=\"tai.jpeg\"/>");

// The copy's part: the start-up of the run, then the catch log, the picture panel and the
// rename window at work in the folders beside it, and the end of the run, which saves.
TEST(AnyFolderStartup, TheCopysRunInItsOwnFolder) {
  if (std::getenv(kCopyMarker) == nullptr) GTEST_SKIP() << "the copy runs this";
  std::vector<std::string> failures;
  failure_boundary::SetReporter(
      [&](const Failure& failure) { failures.push_back(failure.Message()); });
  Windows windows = CreateWindows();
  TfrmTarnwick& window = *windows.catchLog;
  // The folder the copy was started in, which a link to the program does not leave.
  const QString folder =
      QFileInfo(QCoreApplication::arguments().constFirst()).absolutePath() + QStringLiteral("/");
  EXPECT_EQ(window.edtXmlData->text(), folder + QStringLiteral("XmlData/"));
  EXPECT_EQ(window.edtPicData->text(), folder + QStringLiteral("PicData/"));
  window.show();

  ModalAnswer answer([](QWidget& dialog) {
    auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nameEdit, nullptr);
    QTest::keyClicks(nameEdit, QStringLiteral("log.xml"));
    QTest::keyClick(nameEdit, Qt::Key_Return);
  });
  window.FileOpen->trigger();
  EXPECT_EQ(answer.Answered(), 1);
  ASSERT_EQ(window.cdsFish.RowCount(), 1);
  window.DBGrid1CellClick();
  EXPECT_EQ(window.Image1->Picture().Width(), 40);

  window.PicReClick();
  FileListBox& list = *frmPicNameEdit->FileListBox1;
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.item(0)->text(), QStringLiteral("tai.jpeg"));
  list.setCurrentRow(0);
  frmPicNameEdit->FileListBox1Click();
  EXPECT_EQ(frmPicNameEdit->Image1->Picture().Width(), 40);

  window.cdsFish.Append();
  window.cdsFish.SetFieldText("Name", "iwana");
  window.cdsFish.Post();
  window.cdsFish.AcceptAllChanges();
  window.journal.Flush();  // the crash journal finds its place beside the file too
  EXPECT_TRUE(
      QFileInfo::exists(folder + QString::fromStdString("XmlData/" + OwnJournalName("log.xml"))));
  EXPECT_EQ(CloseDown(std::move(windows)), 0);
  // Saved; the journal, naming that save, stays until the next open finds the change there.
  std::ifstream journal(folder.toStdString() + "XmlData/" + OwnJournalName("log.xml"),
                        std::ios::binary);
  EXPECT_TRUE(FinalSave(std::string(std::istreambuf_iterator<char>(journal), {})).has_value());
  EXPECT_EQ(failures, std::vector<std::string>());
  failure_boundary::SetReporter({});

  // The failure box names the program as its file is named, whatever the characters.
  const QString fileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  const QString title = fileName.section(QLatin1Char('.'), 0, 0);
  QString caption;
  ModalAnswer close([&](QWidget& box) {
    caption = box.windowTitle();
    ModalAnswer::Key(Qt::Key_Return)(box);
  });
  ReportFailure(Failure("x"));
  EXPECT_EQ(close.Answered(), 1);
  EXPECT_EQ(caption, title.left(1) + title.mid(1).toLower());
}

// Folders whose names CP932 cannot write: the program, copied into each, starts without a
// failure, shows its folders, opens, shows and saves there. Started through a link in a
// folder of its own, as the launcher starts it from a user's folder, the link's folder is
// the program's.
TEST(AnyFolderStartup, TheApplicationWorksFromAFolderWithoutACp932Name) {
  if (std::getenv(kCopyMarker) != nullptr) GTEST_SKIP();
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  struct Place {
    const char* name;
    const char* program;
    bool throughALink;
  };
  const Place places[] = {{"José", "catchlog_tests", false},
                          {"한국어 낚시", "낚시.Tests", false},
                          {"🐟釣果", "Tarnwick🐟", false},
                          {"tarnwick", "Tarnwick", true}};
  for (const auto& [name, program, throughALink] : places) {
    TempFolder temp;
    const std::filesystem::path folder = std::filesystem::path(temp.Path()) / name;
    std::filesystem::create_directories(folder / "XmlData");
    std::filesystem::create_directories(folder / "PicData");
    if (throughALink) {
      const std::filesystem::path installed = std::filesystem::path(temp.Path()) / "installed";
      std::filesystem::create_directories(installed);
      std::filesystem::copy_file(self, installed / program);
      std::filesystem::create_symlink(installed / program, folder / program);
    } else {
      std::filesystem::copy_file(self, folder / program);
    }
    temp.Write(std::string(name) + "/XmlData/log.xml", kCatchLog);
    ASSERT_TRUE(QImage(40, 30, QImage::Format_RGB32)
                    .save(QString::fromStdString((folder / "PicData/tai.jpeg").string()), "JPEG"));

    QProcess copy;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromUtf8(kCopyMarker), QStringLiteral("1"));
    copy.setProcessEnvironment(environment);
    copy.setProcessChannelMode(QProcess::MergedChannels);
    copy.start(QString::fromStdString((folder / program).string()),
               {QStringLiteral("--gtest_filter=AnyFolderStartup.TheCopysRunInItsOwnFolder")});
    ASSERT_TRUE(copy.waitForFinished(120000)) << name;
    const std::string output = copy.readAll().toStdString();
    EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit) << name << "\n" << output;
    EXPECT_EQ(copy.exitCode(), 0) << name << "\n" << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << name << "\n" << output;
    EXPECT_NE(temp.Read(std::string(name) + "/XmlData/log.xml").find("Name=\"iwana\""),
              std::string::npos)
        << name;
  }
}

}  // namespace
