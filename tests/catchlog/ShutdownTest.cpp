/*
 * Checks what the catch-log window does when it is closed and when the run ends. Small builders
 * splice rows or a change log into a copy of an empty catch-log document, and OpenStore points a
 * RecordStore at a file. ModalAnswer answers each modal box the code raises and records what it
 * showed. The first test checks that a close is refused while the change log holds changes. The
 * second checks that CloseDown writes only a changed store. The third runs a table of faults, some
 * needing a tmpfs that SmallDisk mounts as root, and checks the exit code, the failure box, the
 * rescue file and the old file.
 */
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "catchlog/Utarnwick.h"
#include "controls/QtText.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/MessageText.h"
#include "tests/storage/CatchLogFixture.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/TempFolder.h"

namespace {

// Built once from the fixture; every helper below copies it and splices text in, so no test
// changes the shared string.
const std::string kEmptyCatchLog = CatchLogDocument("");

std::string WithEntry(const std::string& name) {
  std::string document = kEmptyCatchLog;
  // A replace of length 0 is an insert, so the new row becomes the last row before the closing
  // tag; if the tag were absent, find would return npos and replace would throw std::out_of_range.
  document.replace(document.find("</ROWDATA>"), 0, "<ROW Name=\"" + name + "\"/>");
  return document;
}

std::string WithChangeLog() {
  std::string document = kEmptyCatchLog;
  // 9 is the length of "<PARAMS/>", so the whole empty tag is swapped for one carrying a change
  // log; the row is then inserted as in WithEntry, and the first test expects ChangeLogCount to
  // read 1 afterwards.
  document.replace(document.find("<PARAMS/>"), 9, "<PARAMS CHANGE_LOG=\"1 0 4\"/>");
  document.replace(document.find("</ROWDATA>"), 0, "<ROW RowState=\"4\" Name=\"ayu\"/>");
  return document;
}

// Closing first lets an already open store be pointed at another file; Open then reads whatever
// file the new name gives.
void OpenStore(RecordStore& store, const std::string& path) {
  store.Close();
  store.SetFileName(path);
  store.Open();
}

// AcceptAllChanges empties the change log after the post, and the first test depends on this to
// turn a refused close into an allowed one.
void AddEntry(RecordStore& store) {
  store.Append();
  store.SetFieldText("Name", "iwana");
  store.Post();
  store.AcceptAllChanges();
}

// The texts of a message box's labels, in the program's code page.
std::string ShownText(QWidget& dialog) {
  // Labels with empty text are skipped, and a label whose text cannot be converted adds "?", so a
  // failed conversion still shows up as a mismatch instead of vanishing.
  std::string shown;
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) shown += FromQt(label->text()).value_or("?");
  }
  return shown;
}

// The names of the entries a data file holds, in file order.
std::vector<std::string> EntryNames(const std::string& path) {
  // Reads column 2 of each row in order; a row whose text cannot be read gives an empty string, so
  // the vector always has one element per row.
  RecordStore store("cdsFish", StoredEmptyStructure());
  OpenStore(store, path);
  std::vector<std::string> names;
  for (int row = 0; row < store.RowCount(); ++row) {
    names.push_back(store.RowFieldText(row, 2).value_or(""));
  }
  return names;
}

// A file system of 64 KiB mounted on a folder for the life of the holder (root only), which
// Fill() leaves without a free byte.
class SmallDisk {
 public:
  // mounted_ is initialised after folder_ because members are initialised in declaration order;
  // mount returns non-zero without privileges, and the destructor then unmounts nothing.
  explicit SmallDisk(std::string folder)
      : folder_(std::move(folder)),
        mounted_(mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0) {}
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  ~SmallDisk() {
    // MNT_DETACH lets the unmount go through even while a file inside is still open.
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  // Writes 4096-byte blocks and flushes after each one, so a full disk shows up as a short write
  // or a failed flush; the first of these ends the loop.
  void Fill() const {
    std::FILE* filler = std::fopen((folder_ + "/filler").c_str(), "wb");
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
           std::fflush(filler) == 0) {
    }
    std::fclose(filler);
  }

 private:
  std::string folder_;
  bool mounted_;
};

}  // namespace

TEST(Shutdown, TheCloseIsRefusedWhileTheChangeLogHoldsChanges) {
  TempFolder folder;
  folder.Write("log.xml", WithChangeLog());
  TfrmTarnwick window;
  window.FormCreate();
  OpenStore(window.cdsFish, folder.Path("log.xml"));
  window.show();
  ASSERT_EQ(window.cdsFish.ChangeLogCount(), 1);

  std::string notice, caption;
  // Records the labels' text and the title, then presses Return to dismiss the box, so close()
  // returns once the box has been answered.
  ModalAnswer answer([&](QWidget& dialog) {
    notice = ShownText(dialog);
    caption = dialog.windowTitle().toStdString();
    ModalAnswer::Key(Qt::Key_Return)(dialog);
  });
  // A refused close returns false and leaves the window shown; the box must be answered exactly
  // once.
  EXPECT_FALSE(window.close());
  EXPECT_EQ(answer.Answered(), 1);
  EXPECT_TRUE(window.isVisible());
  // Cp932 turns the literal into the program's code page, the form ShownText returns.
  EXPECT_EQ(notice, Cp932("ファイルが保存されていません。\nファイルを保存して下さい。"));
  EXPECT_EQ(caption, "catchlog_tests");  // the application title of the running program

  AddEntry(window.cdsFish);  // accepts the file's changes with its own
  EXPECT_TRUE(window.close());
}

TEST(Shutdown, TheEndOfTheRunSavesAfterAChangeAndWritesNothingWithout) {
  TempFolder folder;
  {
    // The first store is opened on a name that does not exist and is left unchanged, so CloseDown
    // must return 0 without creating the file.
    Windows windows = CreateWindows();
    OpenStore(windows.catchLog->cdsFish, folder.Path("untouched.xml"));
    EXPECT_EQ(CloseDown(std::move(windows)), 0);
  }
  EXPECT_FALSE(files::FileExists(folder.Path("untouched.xml")));
  Windows windows = CreateWindows();
  OpenStore(windows.catchLog->cdsFish, folder.Path("changed.xml"));
  AddEntry(windows.catchLog->cdsFish);
  EXPECT_EQ(CloseDown(std::move(windows)), 0);
  EXPECT_NE(folder.Read("changed.xml").find("Name=\"iwana\""), std::string::npos);
  // The test expects the global form pointer to be cleared once the run has ended.
  EXPECT_EQ(frmTarnwick, nullptr);
}

// A save that fails at the end of the run, each way it can: the old file stays byte for byte,
// the last-resort box and exit code 1 stay, and the catch log goes to a rescue file that the
// box names and that reads back into the same entries.
TEST(Shutdown, AFailedSaveAtTheEndKeepsTheOldFileAndRescuesTheCatchLog) {
  // Only the read-only file case expects the rescue file beside the data file, because only there
  // is the folder itself still writable.
  enum class Fault { ReadOnlyFile, ReadOnlyFolder, VanishedFolder, DiskFull };
  struct Case {
    Fault fault;
    const char* name;
    bool rescuedBeside;  // in the data file's folder, else in the user's data folder
  };
  const std::vector<Case> cases = {
      {Fault::ReadOnlyFile, "read-only file", true},
      {Fault::ReadOnlyFolder, "read-only folder", false},
      {Fault::VanishedFolder, "vanished folder", false},
      {Fault::DiskFull, "disk full", false},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE tags each failure with the case name; each pass gets its own TempFolder and
    // data home, so rescue files from one case cannot satisfy another.
    SCOPED_TRACE(c.name);
    TempFolder folder;
    // Pointing XDG_DATA_HOME into the temporary folder makes the fallback rescue folder
    // predictable: data/tarnwick/rescue under it.
    const EnvironmentGuard dataHome("XDG_DATA_HOME", folder.Path("data"));
    const std::string logs = folder.Path("logs");
    std::filesystem::create_directory(logs);
    std::optional<SmallDisk> disk;
    if (c.fault == Fault::DiskFull) {
      // The disk is mounted on the logs folder before the data file is written, so the file lives
      // on the 64 KiB file system that Fill later exhausts.
      disk.emplace(logs);
      if (!disk->Mounted()) {
        std::cout << "[ SKIPPED  ] disk full: no small file system can be mounted here\n";
        // Without root the mount fails; the case is reported as skipped and the loop moves on
        // without failing the test.
        continue;
      }
    }
    const std::string path = logs + "/log.xml";
    const std::string previous = WithEntry("ayu");
    folder.Write("logs/log.xml", previous);
    Windows windows = CreateWindows();
    OpenStore(windows.catchLog->cdsFish, path);
    AddEntry(windows.catchLog->cdsFish);
    // Each fault is applied after the entry is added and before CloseDown, so the store holds an
    // unsaved change when the save is attempted.
    switch (c.fault) {
      case Fault::ReadOnlyFile:
        chmod(path.c_str(), 0444);
        break;
      case Fault::ReadOnlyFolder:
        chmod(logs.c_str(), 0555);
        break;
      case Fault::VanishedFolder:
        std::filesystem::remove_all(logs);
        break;
      case Fault::DiskFull:
        disk->Fill();
        break;
    }

    std::string text, caption;
    ModalAnswer answer([&](QWidget& dialog) {
      caption = dialog.windowTitle().toStdString();
      text = qobject_cast<QMessageBox*>(&dialog)->text().toStdString();
      ModalAnswer::Key(Qt::Key_Return)(dialog);
    });
    EXPECT_EQ(CloseDown(std::move(windows)), 1);
    EXPECT_EQ(caption, "Application Error");
    // The message is built in CP932 and converted to UTF-8, because the box text is read from Qt
    // as UTF-8; value() throws if the conversion fails.
    const std::string message =
        cp932::ToUtf8(Cp932("ファイル ") + path + Cp932(" を作成できません")).value();
    EXPECT_TRUE(text.starts_with("Exception Failure in module catchlog_tests at ")) << text;
    EXPECT_NE(text.find(message + "."), std::string::npos) << text;
    // The box's last line names the rescue file.
    const std::string lead = "保存できなかった内容を ", tail = " に書き出しました。";
    // The rescue path is the text between the lead and the last tail; from < to rules out a tail
    // found before the lead.
    const std::size_t from = text.find(lead), to = text.rfind(tail);
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to) << text;
    const std::string rescue = text.substr(from + lead.size(), to - from - lead.size());
    const std::string lineEnd = text.substr(to + tail.size());
    EXPECT_TRUE(lineEnd == "\r\n" || lineEnd == "\n") << text;
    EXPECT_EQ(std::filesystem::path(rescue).parent_path().string(),
              c.rescuedBeside ? logs : folder.Path("data/tarnwick/rescue"));
    EXPECT_EQ(EntryNames(rescue), (std::vector<std::string>{"ayu", "iwana"}));
    // When the folder has vanished, the old file went with it, so there is nothing to compare.
    if (c.fault != Fault::VanishedFolder) {
      EXPECT_EQ(folder.Read("logs/log.xml"), previous);
    }
    // Restores write access so TempFolder can delete the folder; in the disk-full case the disk is
    // declared after the folder, so it is unmounted first.
    chmod(logs.c_str(), 0755);
  }
}
