// Renders each window of the application to a PNG file, the main window showing the demo
// catch log: `make screenshot` runs it under Xvfb. It sits beside the executable, so that it
// finds the same XmlData/ and PicData/ folders.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/MessageDialog.h"
#include "app/ModalBox.h"
#include "app/Startup.h"
#include "app/StopBox.h"
#include "catchlog/Utarnwick.h"
#include "controls/ByteLimitedEdit.h"
#include "controls/CalendarDropDown.h"
#include "controls/ComboBox.h"
#include "controls/DatePicker.h"
#include "controls/FailureBoundary.h"
#include "pictures/UpicNameEdit.h"
#include "pictures/UzoomUpPic.h"
#include "platform/Failure.h"
#include "platform/MessageText.h"
#include "storage/RecordStore.h"
#include "tests/support/ExifSegment.h"
#include "tools/CatchLogAccess.h"
#include "tools/ChartFile.h"
#include "tools/UcsvImport.h"
#include "tools/UfindCatch.h"
#include "tools/UphotoImport.h"
#include "tools/Useason.h"

namespace {

void Save(QWidget& window, const std::string& folder, const char* name) {
  window.show();
  window.raise();
  for (int i = 0; i < 20; ++i)
    QApplication::processEvents();
  const std::string path = folder + "/" + name;
  if (!window.grab().save(QString::fromStdString(path))) {
    std::fprintf(stderr, "take_screenshots: cannot write %s\n", path.c_str());
  } else {
    std::printf("%s\n", path.c_str());
  }
  // The window as the screen shows it, with the window manager's frame when one runs, once
  // the window manager has mapped and the window has painted it.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 500)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  const QRect frame = window.frameGeometry();
  const std::string onScreen = folder + "/screen-" + name;
  if (window.screen()
          ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
          .save(QString::fromStdString(onScreen))) {
    std::printf("%s at %d,%d\n", onScreen.c_str(), frame.x(), frame.y());
  }
}

// Saves the modal box the next step opens, as the screen shows it (its frame included when a
// window manager draws one), and closes it.
void SaveNextBox(const std::string& folder, const char* name) {
  QTimer::singleShot(500, [folder, name] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr) return;
    const QRect frame = box->frameGeometry();
    const std::string path = folder + "/" + name;
    if (box->screen()
            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
            .save(QString::fromStdString(path))) {
      std::printf("%s\n", path.c_str());
    }
    box->close();
  });
}

// Four years of catches, 2022 to 2025, held in memory: the season window at a span longer
// than the demo log's year. Sizes and places in the forms anglers write them.
class FourYearLog : public CatchLogAccess {
 public:
  FourYearLog() {
    store_.Open();
    static constexpr const char* kFish[][3] = {
        {"ヤマメ", "25cm", "奥多摩 日原川"},        {"イワナ", "30㌢", "奥只見 北ノ又川"},
        {"ニジマス", "38cm", "㈱釣り堀 さくら"},    {"ニジマス", "40cm", "(株)釣り堀 さくら"},
        {"アユ", "20cm～22cm", "多摩川 中流"},      {"ブラックバス", "45cm", "霞ヶ浦 土浦"},
        {"ブラックバス", "１尺５寸", "霞ケ浦 土浦"}};
    unsigned seed = 7;
    for (int month = 0; month < 48; ++month) {
      const int year = 2022 + month / 12;
      const int monthOfYear = month % 12 + 1;
      // More in spring and autumn, few in winter.
      const int season = monthOfYear >= 4 && monthOfYear <= 10 ? 6 : 1;
      seed = seed * 1103515245 + 12345;
      const int catches = static_cast<int>((seed >> 16) % static_cast<unsigned>(season + 2));
      for (int n = 0; n < catches; ++n) {
        seed = seed * 1103515245 + 12345;
        const auto* fish = kFish[(seed >> 16) % std::size(kFish)];
        char date[16];
        std::snprintf(date, sizeof date, "%04d/%02d/%02d", year, monthOfYear, 1 + n * 3 % 28);
        store_.Append();
        store_.SetFieldText("Date", date);
        store_.SetFieldText("Name", Cp932(fish[0]));
        store_.SetFieldText("Size", Cp932(fish[1]));
        store_.SetFieldText("Place", Cp932(fish[2]));
        store_.Post();
        store_.AcceptAllChanges();
      }
    }
  }
  const RecordStore& CatchLog() const override { return store_; }
  std::string PictureFolder() const override { return {}; }
  void ShowEntry(int) override {}
  std::size_t AddEntries(const std::vector<EntryTexts>&) override { return 0; }

 private:
  RecordStore store_{"cdsFish", StoredEmptyStructure()};
};

// The season window over four years: as it opens, maximised, for 昨年, and its two charts as
// they are saved.
void SaveFourYearSeason(const std::string& folder) {
  FourYearLog log;
  TfrmSeason season(log);
  season.Present();
  Save(season, folder, "season-four-years.png");
  failure_boundary::Guarded([&] {
    SaveChart(season.MonthsChart(), folder + "/season-months.png");
    SaveChart(season.MonthsChart(), folder + "/season-months.svg");
    SaveChart(season.SizesChart(), folder + "/season-sizes.png");
  });
  season.btnLastYearClick();
  Save(season, folder, "season-last-year.png");
  season.btnWholeLogClick();
  season.showMaximized();
  Save(season, folder, "season-four-years-maximised.png");
  season.hide();
}

// A phone's folder of the day's photos: the demo's photographs with the times a phone
// records, one of them also kept in the picture folder already, and a screenshot without any.
void WriteDayOfPhotos(const std::string& pictureFolder, const std::string& dcim) {
  std::vector<std::string> photos;
  for (const auto& entry : std::filesystem::directory_iterator(pictureFolder)) {
    if (entry.path().extension() == ".jpeg") photos.push_back(entry.path().string());
  }
  std::sort(photos.begin(), photos.end());
  std::filesystem::create_directories(dcim + "/100APPLE");
  const char* const stamps[] = {"2025:05:03 05:42:08", "2025:05:03 06:15:12", "2025:05:03 06:15:12",
                                "2025:05:03 09:03:55"};
  for (std::size_t i = 0; i < photos.size() && i < std::size(stamps); ++i) {
    std::ifstream in(photos[i], std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    exif_segment::Facts facts;
    facts.takenAt = stamps[i];
    facts.takenAtOffset = "+09:00";
    char name[64];
    std::snprintf(name, sizeof name, "/100APPLE/IMG_%04zu.JPG", 4821 + i);
    std::ofstream(dcim + name, std::ios::binary) << exif_segment::WithExif(bytes, facts);
  }
  if (!photos.empty()) {
    std::filesystem::copy_file(photos.front(), dcim + "/100APPLE/IMG_4790.JPG");
    std::filesystem::copy_file(photos.back(), dcim + "/Screenshot_20250503.jpg");
  }
  std::ofstream(dcim + "/100APPLE/IMG_4822.AAE") << "<plist/>";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: take_screenshots OUTPUT-FOLDER\n");
    return 2;
  }
  // Absolute: the open dialog moves the current directory.
  const std::string folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath().toStdString();
  return RunTarnwick(1, argv, [&] {
    // The demo catch log opened through the open dialog, as the user would, and its second
    // entry clicked.
    QTimer::singleShot(300, [&folder] {
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        dialog->setViewMode(QFileDialog::Detail);
        for (int i = 0; i < 20; ++i)
          QApplication::processEvents();
        dialog->grab().save(QString::fromStdString(folder + "/opendialog.png"));
        // The whole screen, to show where the dialog's frame stands on it.
        QElapsedTimer framed;
        framed.start();
        while (framed.elapsed() < 500)
          QApplication::processEvents(QEventLoop::AllEvents, 50);
        dialog->screen()->grabWindow(0).save(
            QString::fromStdString(folder + "/screen-opendialog.png"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText(QStringLiteral("demo.xml"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(name, &enter);
      }
    });
    frmTarnwick->FileOpen->trigger();
    failure_boundary::Guarded([&] {
      frmTarnwick->cdsFish.MoveCurrent(1);
      frmTarnwick->DBGrid1CellClick();
    });
    Save(*frmTarnwick, folder, "catchlog.png");
    frmTarnwick->PicUpClick();
    Save(*frmZoomUpPic, folder, "zoomuppic.png");
    frmZoomUpPic->hide();
    // Shown again, stretched, for the first entry's photo.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);  // the next item
    QApplication::sendEvent(frmZoomUpPic->ComboBox1, &down);
    failure_boundary::Guarded([&] {
      frmTarnwick->cdsFish.MoveCurrent(-1);
      frmTarnwick->DBGrid1CellClick();
    });
    frmTarnwick->PicUpClick();
    Save(*frmZoomUpPic, folder, "zoomuppic-second.png");
    frmZoomUpPic->hide();
    frmTarnwick->PicReClick();
    Save(*frmPicNameEdit, folder, "picnameedit.png");
    frmPicNameEdit->hide();
    // The date picker being edited, its month selected, then its calendar dropped down.
    frmTarnwick->activateWindow();
    frmTarnwick->btnEditClick();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(frmTarnwick->datePicker, &right);
    Save(*frmTarnwick, folder, "catchlog-datepicker.png");
    QKeyEvent dropDown(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    QApplication::sendEvent(frmTarnwick->datePicker, &dropDown);
    Save(*frmTarnwick, folder, "catchlog-calendar.png");
    frmTarnwick->datePicker->Calendar().hide();
    frmTarnwick->btnEscClick();
    // The tool windows: a find as typed, and the season of the whole log.
    frmTarnwick->ToolFind->trigger();
    if (TfrmFindCatch* find = frmTarnwick->toolWindows.Find()) {
      find->edtFindText->SetText(Cp932("ｲﾜﾅ"));
      Save(*find, folder, "findcatch.png");
      find->hide();
    }
    frmTarnwick->ToolSeason->trigger();
    if (TfrmSeason* season = frmTarnwick->toolWindows.Season()) {
      Save(*season, folder, "season.png");
      season->hide();
    }
    SaveFourYearSeason(folder);
    frmTarnwick->ToolPhotoImport->trigger();
    if (TfrmPhotoImport* photos = frmTarnwick->toolWindows.PhotoImport()) {
      QTemporaryDir dcim;
      WriteDayOfPhotos(frmTarnwick->PictureFolderPath(), dcim.path().toStdString());
      photos->ShowPhotosOf({dcim.path().toStdString()});
      while (photos->Working() || photos->Previewing())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
      photos->grdPreview->selectRow(1);
      Save(*photos, folder, "photoimport.png");
      photos->hide();
    }
    // The import preview of a file as a spreadsheet writes it: ISO and 年月日 dates, a
    // two-digit year, a wave dash from an input method, a guarded formula, a column of its own.
    frmTarnwick->ToolCsvImport->trigger();
    if (TfrmCsvImport* csv = frmTarnwick->toolWindows.CsvImport()) {
      const std::string path = folder + "/spreadsheet.csv";
      std::ofstream(path, std::ios::binary)
          << "\xEF\xBB\xBF日付,名称,サイズ,場所,メモ,水温\r\n"
          << "2005-06-14,ヤマメ,24cm,奥多摩 日原川,朝まづめ,12\r\n"
          << "2005年6月15日,イワナ,28cm,奥只見〜北ノ又川,\"=HYPERLINK(\"\"x\"\")\",9\r\n"
          << "05/06/12,アユ,18cm,多摩川 中流,,14\r\n"
          << "2005/06/20 06:30,ニジマス,35cm,芦ノ湖,\"=\"\"=1+1\"\"\",11\r\n";
      csv->edtFileName->SetText(path);
      failure_boundary::Guarded([&] { csv->btnReadClick(); });
      Save(*csv, folder, "csvimport.png");
      csv->hide();
    }
    SaveNextBox(folder, "failurebox-empty.png");
    failure_boundary::Report(Failure(""));
    SaveNextBox(folder, "failurebox-long.png");
    failure_boundary::Report(
        Failure(Cp932("この日付を設定するには ShowCheckbox モードになっている必要があります。")));
    SaveNextBox(folder, "confirmation.png");
    Confirm(Cp932("データを削除してもよろしいですか？"));
    // The last-resort report of a save that failed at the end of the run.
    SaveNextBox(folder, "applicationerror.png");
    ShowStopBox(QStringLiteral("Application Error"),
                BoxText(Cp932("Exception Failure in module Tarnwick at 0x55d0c0ffee00.\r\n"
                              "ファイル ") +
                        folder +
                        Cp932("/XmlData/demo.xml を作成できません.\r\n"
                              "保存できなかった内容を ") +
                        folder + Cp932("/XmlData/demo.xml.rescue に書き出しました。\r\n")));
    QApplication::quit();
  });
}
