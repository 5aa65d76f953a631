#pragma once

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

#include "catchlog/ToolWindows.h"
#include "storage/CrashJournal.h"
#include "storage/RecordStore.h"
#include "tools/CatchLogAccess.h"

class ByteLimitedEdit;
class DataGrid;
class DatePicker;
class Label;
class MemoEdit;
class Panel;
class PictureControl;
class QAction;
class QMenu;
class QPushButton;
class Shape;

// The catch log window, the application's main window: the grid of all catch entries on
// top, the entry panel with its six buttons and seven inputs at the lower left, the
// photograph of the selected entry at the lower right, the two folder paths at the bottom.
// Its controls are owned by the window and live as long as it does.
class TfrmTarnwick : public QMainWindow, public CatchLogAccess {
 public:
  TfrmTarnwick();

  // Start-up: the store closed, the window at the top-left corner, every button and input
  // off, the folder paths worked out and shown.
  void FormCreate();
  // Whether the window may close: not while the store's change log holds changes.
  bool FormCloseQuery();
  // The folders of the run: the data folder and the picture folder beside the executable's
  // (`folder` ends in "/"), shown in the status strip. The creation handler gives it the
  // executable's own folder.
  void UseExecutableFolder(std::string folder);
  void FileCloseClick();

  void FileOpenClick();
  void PicReClick();
  void PicUpClick();
  void btnNewClick();
  void btnAddClick();
  void btnEscClick();
  void btnEditClick();
  void btnOKClick();
  void btnDelClick();
  void DBGrid1CellClick();

  // Each argument switches a button on when not 0, in the order New, Add, Esc, Edit, OK, Del.
  void SetButtonStates(int newState, int addState, int escState, int editState, int okState,
                       int delState);
  // The seven entry inputs on or off, in transfer order.
  void SetInputsEnabled(int flag);
  // Today's date in the picker (its time of day stays), the six text inputs empty, the
  // picture cleared; the picture panel's caption, the picture path and PicUp stay.
  void ClearInputs();
  // The seven inputs into the store's pending entry, field by field, as text.
  void StoreInputs();
  // The seven fields of the current entry into the inputs.
  void LoadInputs();
  // 開く: the store closed, then the file chosen in the open dialog opened, if any.
  void OpenDataFile();
  // Opens the data file at the CP932 `path` into the closed store, as 開く does once a file is
  // chosen: its checks, its boxes, its journal.
  void OpenDataFileAt(const std::string& path);
  void AddEntry();
  void CommitEntry();
  void DeleteEntry();
  // The current entry's photograph in the picture panel, or the notice that it is missing.
  void ShowEntryPicture();

  // The catch log as the tool windows see it.
  const RecordStore& CatchLog() const override { return cdsFish; }
  std::string PictureFolder() const override { return picDataPath; }
  void ShowEntry(int row) override;
  std::size_t AddEntries(const std::vector<EntryTexts>& entries) override;
  // The tool menu's items on while a catch log is open, greyed while none is.
  void UpdateToolMenu();

  const std::string& PicturePath() const { return picturePath; }
  const std::string& PictureFolderPath() const { return picDataPath; }

  // Keeps every accepted change of the opened data file until the store has saved it; made
  // before the store, which tells it of its save when it goes.
  CrashJournal journal;
  RecordStore cdsFish;

  Panel* Panel1;
  Panel* Panel2;
  Panel* Panel3;
  Panel* Panel4;
  DataGrid* DBGrid1;
  PictureControl* Image1;
  Shape* Shape1;
  Shape* Shape2;
  QPushButton* btnNew;
  QPushButton* btnAdd;
  QPushButton* btnEsc;
  QPushButton* btnEdit;
  QPushButton* btnOK;
  QPushButton* btnDel;
  Label* Label1;
  Label* Label2;
  Label* Label3;
  Label* Label4;
  Label* Label5;
  Label* Label7;
  Label* Label8;
  DatePicker* datePicker;
  ByteLimitedEdit* edtWeather;
  ByteLimitedEdit* edtName;
  ByteLimitedEdit* edtSize;
  ByteLimitedEdit* edtPlace;
  MemoEdit* mmMemo;
  ByteLimitedEdit* edtPicName;
  Label* Label6;
  ByteLimitedEdit* edtXmlData;
  Label* Label9;
  ByteLimitedEdit* edtPicData;
  QMenu* FileMain;
  QAction* FileOpen;
  QAction* FileClose;
  QMenu* PicMain;
  QAction* PicRe;
  QAction* PicUp;
  QMenu* ToolMain;
  QAction* ToolFind;
  QAction* ToolSeason;
  QAction* ToolCsvExport;
  QAction* ToolCsvImport;
  QAction* ToolPhotoImport;
  // Made after the store, so that the windows go before the store they read.
  ToolWindows toolWindows{*this, *this};

  // The open dialog's filter: one entry, its description and its pattern.
  static constexpr const char* kOpenDialogFilter = "XMLデータ（*.xml）|*.xml";

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildPanels();
  void BuildEntryPanel();
  void BuildStatusStrip();
  void BuildMenu();
  void SetTabOrder();
  // The inputs into the pending entry, posted and accepted; the panel back to browsing.
  void PostInputs();

  std::string exeFolder;
  std::string xmlDataPath;
  std::string picDataPath;
  std::string picturePath;
  unsigned char fileOpened = 0;
  // The row of the entry whose fields the inputs show: -1 when they show none (cleared, or
  // typed for a new entry).
  int inputsEntryRow = -1;
};

extern TfrmTarnwick* frmTarnwick;
