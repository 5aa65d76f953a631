/*
 * Builds and runs the catch log main window. The constructor lays out fixed-geometry panels, the
 * menu and the entry controls, and the handlers move the entry panel between browsing, new-entry
 * and editing states through SetButtonStates and SetInputsEnabled. Data goes from the seven inputs
 * into the record store through StoreInputs and back through LoadInputs. inputsEntryRow records
 * which row the inputs show, so that 編集 can reload them when the current row has moved. Every
 * post, delete and batch add is accepted into the store at once and followed by a journal flush,
 * and opening a file settles the crash journal before TakeInConflictCopies runs.
 */
#include "catchlog/Utarnwick.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>

#include "app/MessageDialog.h"
#include "catchlog/ConflictCopiesAtOpen.h"
#include "catchlog/JournalAtOpen.h"
#include "controls/ByteLimitedEdit.h"
#include "controls/DataGrid.h"
#include "controls/DatePicker.h"
#include "controls/FailureBoundary.h"
#include "controls/JapaneseDesktop.h"
#include "controls/Label.h"
#include "controls/MemoEdit.h"
#include "controls/MenuBarKeyboard.h"
#include "controls/OpenDialog.h"
#include "controls/Panel.h"
#include "controls/QtText.h"
#include "controls/Shape.h"
#include "controls/SystemColors.h"
#include "controls/WindowLook.h"
#include "controls/WorkProgress.h"
#include "pictures/PictureControl.h"
#include "pictures/UpicNameEdit.h"
#include "pictures/UzoomUpPic.h"
#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "platform/JapaneseLocale.h"
#include "platform/MessageText.h"
#include "platform/StopRequest.h"

TfrmTarnwick* frmTarnwick = nullptr;

namespace {

// The panels in BuildPanels tile this area exactly: 285 + 350 + 27 = 662 high, and 429 + a 3-pixel
// gap + 516 = 948 wide.
constexpr int kClientWidth = 948;
constexpr int kClientHeight = 662;

QFont WindowFont() {
  return WindowsFont(FontFace::ProportionalGothic, 12);
}

// The folder of a path: up to and including its last "/", blanks and control bytes trimmed
// from both ends.
std::string FolderOf(std::string_view path) {
  // For "/opt/app/run" the last slash is at index 8, so the folder is "/opt/app/". A path with no
  // slash gives an empty folder, and UseExecutableFolder then makes the relative paths "XmlData/"
  // and "PicData/".
  const auto slash = path.rfind('/');
  std::string_view folder =
      slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
  // Bytes up to 0x20 count as blank. The unsigned cast keeps bytes 0x80 and above, so multibyte
  // text at either end stays. A trailing "/" (0x2F) is never trimmed.
  while (!folder.empty() && static_cast<unsigned char>(folder.front()) <= 0x20)
    folder.remove_prefix(1);
  while (!folder.empty() && static_cast<unsigned char>(folder.back()) <= 0x20)
    folder.remove_suffix(1);
  return std::string(folder);
}

QPushButton* MakeButton(QWidget* parent, const char* caption, QRect geometry) {
  auto* button = new QPushButton(ToQt(Cp932(caption)), parent);
  button->setGeometry(geometry);
  button->setFont(WindowFont());
  return button;
}

// Every entry label sits in the left column, at x 8 and 81 wide, with a sky-blue fill; only the
// top and the height vary. For example, the memo label is 93 high to match the memo box.
Label* MakeLabel(QWidget* parent, const char* caption, FontFace face, int height, int top,
                 int labelHeight) {
  auto* label = new Label(parent, Cp932(caption), WindowsFont(face, height), Qt::AlignCenter);
  label->setGeometry(8, top, 81, labelHeight);
  label->SetBackground(system_colors::SkyBlue());
  label->SetTextColour(system_colors::WindowText());
  return label;
}

// A disabled input keeps its normal background and greys its text.
void KeepBackgroundWhenDisabled(QWidget& input) {
  QPalette colours = input.palette();
  colours.setColor(QPalette::Disabled, QPalette::Base,
                   colours.color(QPalette::Active, QPalette::Base));
  colours.setColor(QPalette::Disabled, QPalette::Text, system_colors::GrayText());
  input.setPalette(colours);
}

ByteLimitedEdit* MakeEntryEdit(QWidget* parent, int top, int width, int maxBytes,
                               InputMethodMode mode) {
  // Each entry edit sits at x 96 beside its label and is 25 high. maxBytes matches the number in
  // the label's caption, for example 20 for 天候(20).
  auto* edit = new ByteLimitedEdit(parent, WindowsFont(FontFace::Mincho, 15), maxBytes, mode);
  edit->setGeometry(96, top, width, 25);
  KeepBackgroundWhenDisabled(*edit);
  return edit;
}

// A read-only path in the status strip, flat, without a 3-D border.
ByteLimitedEdit* MakePathEdit(QWidget* parent, QRect geometry, const QColor& text) {
  // Read-only and frameless. Setting the colour without a group sets the Text role for every
  // palette group.
  auto* edit = new ByteLimitedEdit(parent, WindowFont(), 0, InputMethodMode::Closed);
  edit->setGeometry(geometry);
  edit->setReadOnly(true);
  edit->setFrame(false);
  QPalette colours = edit->palette();
  colours.setColor(QPalette::Text, text);
  edit->setPalette(colours);
  return edit;
}

// A screen reader names the input after its label, without the label's length limit, and finds
// the label through the buddy relation.
void NameAfterLabel(Label& label, QWidget& input, const char* name) {
  label.setBuddy(&input);
  input.setAccessibleName(QString::fromUtf8(name));
}

std::vector<GridColumn> CatchLogColumns() {
  // Every header is centred, and only the value alignment and the width differ. The field names
  // are the ones StoreInputs, LoadInputs and AddEntries write.
  const auto column = [](const char* field, const char* title, Qt::Alignment values, int width) {
    return GridColumn{field, Cp932(title), Qt::AlignHCenter, values, width};
  };
  return {
      column("Date", "日付", Qt::AlignHCenter, 70),  column("Weather", "天候", Qt::AlignLeft, 79),
      column("Name", "名称", Qt::AlignLeft, 0),      column("Size", "サイズ", Qt::AlignLeft, 0),
      column("Place", "場所", Qt::AlignLeft, 0),     column("Memo", "メモ", Qt::AlignLeft, 0),
      column("PicName", "画像名", Qt::AlignLeft, 0),
  };
}

}  // namespace

// The journal is attached before any build step, and so before the grid is bound to the store.
TfrmTarnwick::TfrmTarnwick() : cdsFish("cdsFish", StoredEmptyStructure()) {
  cdsFish.SetJournal(&journal);
  ApplyWindowLook(*this, "Quorlin Ver.0.1", WindowBorder::Fixed);

  auto* client = new QWidget(this);
  client->setFixedSize(kClientWidth, kClientHeight);
  client->setAutoFillBackground(true);
  setCentralWidget(client);
  // With SetFixedSize the main window is held at its contents' size hint, which is the client area
  // plus the menu bar.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // The panels must exist before the entry panel and status strip are put on Panel2 and Panel4.
  // The tab order comes last because it links controls from all three.
  BuildMenu();
  BuildPanels();
  BuildEntryPanel();
  BuildStatusStrip();
  SetTabOrder();
  // The window takes its fixed size now: a resize after its native window exists would make
  // Qt take the position as the client area's, and the title bar would leave the screen.
  layout()->activate();
  move(88, 112);  // the stored position; the window's creation moves it to the corner
}

void TfrmTarnwick::BuildPanels() {
  QWidget* client = centralWidget();
  Panel3 = new Panel(client, system_colors::ButtonFace(), 2);
  Panel3->setGeometry(0, 0, 948, 285);
  Panel4 = new Panel(client, system_colors::ButtonFace(), 1);
  Panel4->setGeometry(0, 635, 948, 27);
  Panel2 = new Panel(client, system_colors::Teal(), 2);
  Panel2->setGeometry(0, 285, 429, 350);
  Panel2->setFocusPolicy(Qt::TabFocus);  // the entry panel is a tab stop itself
  Panel2->setAccessibleName(QString::fromUtf8("データ入力"));
  Panel1 = new Panel(client, system_colors::CaptionText(), 2);
  Panel1->setGeometry(432, 285, 516, 350);
  Panel1->SetCaption(Cp932("画像表示場所"));

  Image1 = new PictureControl(Panel1);
  Image1->setGeometry(2, 2, 512, 346);
  Image1->SetStretch(true);
  Image1->SetProportional(true);
  Image1->SetCenter(true);
  // Runs the same handler as the 拡大表示 menu item, inside failure_boundary::Guarded.
  Image1->SetOnDoubleClick([this] { failure_boundary::Guarded([&] { PicUpClick(); }); });

  DBGrid1 = new DataGrid(Panel3, cdsFish, CatchLogColumns(), WindowFont());
  DBGrid1->setGeometry(2, 2, 944, 281);
  DBGrid1->SetOnCellClick([this] { DBGrid1CellClick(); });
  DBGrid1->setAccessibleName(QString::fromUtf8("釣果一覧"));
}

void TfrmTarnwick::BuildEntryPanel() {
  // Shape1 (x 8–157) outlines 新規ﾃﾞｰﾀ作成 and 追加, and Shape2 (x 228–341) outlines 編集 and 確定. 取消 and
  // ﾃﾞｰﾀ削除 lie outside both.
  Shape1 = new Shape(Panel2, system_colors::Teal(), system_colors::Red(), 2);
  Shape1->setGeometry(8, 12, 149, 45);
  Shape2 = new Shape(Panel2, system_colors::Teal(), system_colors::Yellow(), 2);
  Shape2->setGeometry(228, 12, 113, 45);

  btnNew = MakeButton(Panel2, "新規ﾃﾞｰﾀ作成", {12, 20, 85, 29});
  btnAdd = MakeButton(Panel2, "追加", {104, 20, 49, 29});
  btnEsc = MakeButton(Panel2, "取消", {164, 20, 57, 29});
  btnEdit = MakeButton(Panel2, "編集", {232, 20, 49, 29});
  btnOK = MakeButton(Panel2, "確定", {288, 20, 49, 29});
  btnDel = MakeButton(Panel2, "ﾃﾞｰﾀ削除", {356, 20, 65, 29});
  // The handler is captured by value and called through a pointer to member inside Guarded, so one
  // lambda serves all six buttons.
  const auto bind = [this](QPushButton* button, void (TfrmTarnwick::*handler)()) {
    connect(button, &QPushButton::clicked, this,
            [this, handler] { failure_boundary::Guarded([&] { (this->*handler)(); }); });
  };
  bind(btnNew, &TfrmTarnwick::btnNewClick);
  bind(btnAdd, &TfrmTarnwick::btnAddClick);
  bind(btnEsc, &TfrmTarnwick::btnEscClick);
  bind(btnEdit, &TfrmTarnwick::btnEditClick);
  bind(btnOK, &TfrmTarnwick::btnOKClick);
  bind(btnDel, &TfrmTarnwick::btnDelClick);

  Label1 = MakeLabel(Panel2, "日　付", FontFace::Gothic, 15, 76, 25);
  Label5 = MakeLabel(Panel2, "天候(20)", FontFace::Gothic, 15, 104, 25);
  Label2 = MakeLabel(Panel2, "名称(40)", FontFace::Gothic, 15, 132, 25);
  Label3 = MakeLabel(Panel2, "サイズ(10)", FontFace::ProportionalGothic, 15, 160, 25);
  Label4 = MakeLabel(Panel2, "場所(40)", FontFace::Gothic, 15, 188, 25);
  // The label is 93 high to match the memo box at top 216, and word wrap lets its long caption
  // break over several lines.
  Label8 = MakeLabel(Panel2, " メ  モ              (200)", FontFace::Gothic, 15, 216, 93);
  Label8->setWordWrap(true);
  Label7 = MakeLabel(Panel2, "画像名(20)", FontFace::ProportionalGothic, 15, 312, 25);

  datePicker = new DatePicker(Panel2, WindowsFont(FontFace::Mincho, 15));
  datePicker->setGeometry(96, 76, 145, 23);
  KeepBackgroundWhenDisabled(*datePicker);
  // The free-text fields open the input method in hiragana. サイズ and 画像名 keep it closed.
  edtWeather = MakeEntryEdit(Panel2, 104, 193, 20, InputMethodMode::Hiragana);
  edtName = MakeEntryEdit(Panel2, 132, 325, 40, InputMethodMode::Hiragana);
  edtSize = MakeEntryEdit(Panel2, 160, 93, 10, InputMethodMode::Closed);
  edtPlace = MakeEntryEdit(Panel2, 188, 325, 40, InputMethodMode::Hiragana);
  mmMemo = new MemoEdit(Panel2, WindowsFont(FontFace::Mincho, 15), 200, InputMethodMode::Hiragana);
  mmMemo->setGeometry(96, 216, 325, 93);
  KeepBackgroundWhenDisabled(*mmMemo);
  edtPicName = MakeEntryEdit(Panel2, 312, 325, 20, InputMethodMode::Closed);
  // The accessible names are the captions without their byte counts, given as UTF-8.
  NameAfterLabel(*Label1, *datePicker, "日付");
  NameAfterLabel(*Label5, *edtWeather, "天候");
  NameAfterLabel(*Label2, *edtName, "名称");
  NameAfterLabel(*Label3, *edtSize, "サイズ");
  NameAfterLabel(*Label4, *edtPlace, "場所");
  NameAfterLabel(*Label8, *mmMemo, "メモ");
  NameAfterLabel(*Label7, *edtPicName, "画像名");
}

void TfrmTarnwick::BuildStatusStrip() {
  Label6 = new Label(Panel4, Cp932("XmlData："), WindowFont(), Qt::AlignLeft | Qt::AlignVCenter);
  Label6->setGeometry(8, 4, 53, 21);
  Label6->SetTextColour(system_colors::Red());
  edtXmlData = MakePathEdit(Panel4, {60, 4, 393, 20}, system_colors::Red());
  // Click focus keeps the data path out of the Tab chain, which ends at edtPicData instead.
  edtXmlData->setFocusPolicy(Qt::ClickFocus);
  Label9 = new Label(Panel4, Cp932("PicData："), WindowFont(), Qt::AlignLeft | Qt::AlignVCenter);
  Label9->setGeometry(476, 2, 53, 21);
  Label9->SetTextColour(system_colors::Blue());
  edtPicData = MakePathEdit(Panel4, {524, 4, 413, 20}, system_colors::WindowText());
  NameAfterLabel(*Label6, *edtXmlData, "XmlData");
  NameAfterLabel(*Label9, *edtPicData, "PicData");
}

void TfrmTarnwick::BuildMenu() {
  const auto bind = [this](QAction* action, void (TfrmTarnwick::*handler)()) {
    connect(action, &QAction::triggered, this,
            [this, handler] { failure_boundary::Guarded([&] { (this->*handler)(); }); });
  };
  FileMain = menuBar()->addMenu(ToQt(Cp932("ファイル")));
  FileOpen = FileMain->addAction(ToQt(Cp932("開く")));
  FileClose = FileMain->addAction(ToQt(Cp932("閉じる")));
  PicMain = menuBar()->addMenu(ToQt(Cp932("画像")));
  PicRe = PicMain->addAction(ToQt(Cp932("名前編集")));
  PicUp = PicMain->addAction(ToQt(Cp932("拡大表示")));
  bind(FileOpen, &TfrmTarnwick::FileOpenClick);
  bind(FileClose, &TfrmTarnwick::FileCloseClick);
  bind(PicRe, &TfrmTarnwick::PicReClick);
  bind(PicUp, &TfrmTarnwick::PicUpClick);
  ToolMain = menuBar()->addMenu(ToQt(Cp932("ツール")));
  ToolFind = ToolMain->addAction(ToQt(Cp932("検索…")));
  ToolSeason = ToolMain->addAction(ToQt(Cp932("集計…")));
  ToolCsvExport = ToolMain->addAction(ToQt(Cp932("CSV 書き出し…")));
  ToolCsvImport = ToolMain->addAction(ToQt(Cp932("CSV 読み込み…")));
  ToolPhotoImport = ToolMain->addAction(ToQt(Cp932("写真から追加…")));
  const auto bindTool = [this](QAction* action, void (ToolWindows::*open)()) {
    // The store is checked again when the action is triggered, so the action does nothing while
    // the store is closed, even if the item was reached while enabled.
    connect(action, &QAction::triggered, this, [this, open] {
      failure_boundary::Guarded([&] {
        if (cdsFish.State() != StoreState::Closed) (toolWindows.*open)();
      });
    });
  };
  bindTool(ToolFind, &ToolWindows::OpenFind);
  bindTool(ToolSeason, &ToolWindows::OpenSeason);
  bindTool(ToolCsvExport, &ToolWindows::OpenCsvExport);
  bindTool(ToolCsvImport, &ToolWindows::OpenCsvImport);
  bindTool(ToolPhotoImport, &ToolWindows::OpenPhotoImport);
  // The items' enabled state is refreshed each time the menu opens, so it follows the store's
  // current state.
  connect(ToolMain, &QMenu::aboutToShow, this, [this] { UpdateToolMenu(); });
  EnableMenuBarKeyboard(*menuBar());
}

void TfrmTarnwick::SetTabOrder() {
  // The panels in their order (the picture panel holds nothing to focus), each with its
  // controls in theirs.
  QWidget* const chain[] = {Panel2,  btnEdit,  btnOK,   datePicker, edtWeather, edtName,
                            edtSize, edtPlace, mmMemo,  edtPicName, btnNew,     btnDel,
                            btnAdd,  btnEsc,   DBGrid1, edtPicData};
  // Links each control to the next one: the 16 controls give 15 calls. The loop starts at 1 so
  // that chain[i - 1] exists.
  for (std::size_t i = 1; i < std::size(chain); ++i)
    QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TfrmTarnwick::FormCreate() {
  fileOpened = 0;
  cdsFish.Close();
  // Moves y to 0 first, then x to 0, which puts the window at the top-left corner.
  move(x(), 0);
  move(0, y());
  SetButtonStates(0, 0, 0, 0, 0, 0);
  SetInputsEnabled(0);
  FileClose->setEnabled(false);
  PicUp->setEnabled(false);
  UpdateToolMenu();
  // FolderOf leaves the trailing "/" that UseExecutableFolder appends to.
  UseExecutableFolder(FolderOf(files::ExecutablePath()));
}

void TfrmTarnwick::UseExecutableFolder(std::string folder) {
  exeFolder = std::move(folder);
  // With exeFolder "/opt/app/", the data folder becomes "/opt/app/XmlData/".
  xmlDataPath = exeFolder + "XmlData/";
  picDataPath = exeFolder + "PicData/";
  edtXmlData->SetText(xmlDataPath);
  edtPicData->SetText(picDataPath);
}

bool TfrmTarnwick::FormCloseQuery() {
  if (cdsFish.ChangeLogCount() == 0) return true;
  ShowInformation(Cp932("ファイルが保存されていません。\r\nファイルを保存して下さい。"));
  return false;
}

void TfrmTarnwick::closeEvent(QCloseEvent* event) {
  // Ignored first, so a refused query or a Failure thrown inside Guarded leaves the window open.
  // The event is accepted only after FormCloseQuery allows it.
  event->ignore();
  failure_boundary::Guarded([&] {
    if (!FormCloseQuery()) return;
    event->accept();
    QCoreApplication::quit();  // the main window's close ends the run
  });
}

void TfrmTarnwick::FileCloseClick() {
  close();
}

void TfrmTarnwick::SetButtonStates(int newState, int addState, int escState, int editState,
                                   int okState, int delState) {
  btnNew->setEnabled(newState != 0);
  btnAdd->setEnabled(addState != 0);
  btnEsc->setEnabled(escState != 0);
  btnEdit->setEnabled(editState != 0);
  btnOK->setEnabled(okState != 0);
  btnDel->setEnabled(delState != 0);
}

void TfrmTarnwick::SetInputsEnabled(int flag) {
  QWidget* const inputs[] = {datePicker, edtWeather, edtName,   edtSize,
                             edtPlace,   mmMemo,     edtPicName};
  for (QWidget* input : inputs)
    input->setEnabled(flag != 0);
}

void TfrmTarnwick::ClearInputs() {
  // Set to -1 so that a following 編集 sees a row mismatch and reloads the current entry before
  // editing.
  inputsEntryRow = -1;
  datePicker->SetDayNumber(TodayDayNumber());
  for (ByteLimitedEdit* edit : {edtWeather, edtName, edtSize, edtPlace, edtPicName})
    edit->SetText("");
  mmMemo->SetText("");
  Image1->Picture().Clear();
}

void TfrmTarnwick::StoreInputs() {
  // Callers put the store into append or edit first (AddEntry, CommitEntry), so these writes go
  // into that pending entry.
  cdsFish.SetFieldText("Date", datePicker->DateText());
  cdsFish.SetFieldText("Weather", edtWeather->Text());
  cdsFish.SetFieldText("Name", edtName->Text());
  cdsFish.SetFieldText("Size", edtSize->Text());
  cdsFish.SetFieldText("Place", edtPlace->Text());
  cdsFish.SetFieldText("Memo", mmMemo->Text());
  cdsFish.SetFieldText("PicName", edtPicName->Text());
}

void TfrmTarnwick::LoadInputs() {
  const std::string date = cdsFish.GetFieldText("Date");
  // Parsed before any input is touched, so a date that does not parse throws with the inputs and
  // inputsEntryRow unchanged.
  const auto day = japanese_locale::ParseShortDate(date);
  if (!day) throw Failure(FormatText(Cp932("'%s' is not a valid date"), {date}));
  // Reset while the inputs are being overwritten, so that if a setter throws part-way, the
  // half-loaded inputs are not taken to show the row.
  inputsEntryRow = -1;
  datePicker->SetDayNumber(*day);
  edtWeather->SetText(cdsFish.GetFieldText("Weather"));
  edtName->SetText(cdsFish.GetFieldText("Name"));
  edtSize->SetText(cdsFish.GetFieldText("Size"));
  edtPlace->SetText(cdsFish.GetFieldText("Place"));
  mmMemo->SetText(cdsFish.GetFieldText("Memo"));
  edtPicName->SetText(cdsFish.GetFieldText("PicName"));
  inputsEntryRow = cdsFish.CurrentRow();
}

void TfrmTarnwick::OpenDataFile() {
  // The store is closed and the row mark reset before the dialog opens, so a cancelled dialog
  // returns with the store closed.
  cdsFish.Close();
  inputsEntryRow = -1;
  // The data folder without its trailing "/" (the root keeps it).
  std::string folder = xmlDataPath;
  // "/opt/app/XmlData/" becomes "/opt/app/XmlData". A lone "/" has size 1 and stays as it is.
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const auto chosen = OpenDialog(Cp932(kOpenDialogFilter), folder).Execute(this);
  if (!chosen) return;
  OpenDataFileAt(*chosen);
}

void TfrmTarnwick::OpenDataFileAt(const std::string& path) {
  fileOpened = 1;
  cdsFish.SetFileName(path);
  cdsFish.Open();
  // Browsing state: only 新規, 編集 and 削除 are on.
  SetButtonStates(1, 0, 0, 1, 0, 1);
  FileClose->setEnabled(true);
  FileOpen->setEnabled(false);
  UpdateToolMenu();
  // Runs on the already opened store. If SettleJournal throws, TakeInConflictCopies does not run.
  SettleJournal(journal, cdsFish);
  TakeInConflictCopies(cdsFish, journal);
}

void TfrmTarnwick::AddEntry() {
  cdsFish.Append();
  PostInputs();
  // The next entry starts where this one did; the buttons it went through are off now.
  btnNew->setFocus();
}

void TfrmTarnwick::CommitEntry() {
  cdsFish.Edit();
  PostInputs();
}

void TfrmTarnwick::PostInputs() {
  // The fields are stored, then posted, then accepted. The panel is reset after that, and the
  // journal is flushed last, once the store holds the accepted entry.
  StoreInputs();
  cdsFish.Post();
  cdsFish.AcceptAllChanges();
  SetButtonStates(1, 0, 0, 1, 0, 1);
  ClearInputs();
  SetInputsEnabled(0);
  journal.Flush();
}

void TfrmTarnwick::DeleteEntry() {
  if (Confirm(Cp932("データを削除してもよろしいですか？"))) {
    cdsFish.Delete();
    cdsFish.AcceptAllChanges();
    ClearInputs();
    SetButtonStates(1, 0, 0, 0, 0, 0);
    SetInputsEnabled(0);
    // The one button left on, rather than wherever the focus fell from the greyed ones.
    btnNew->setFocus();
  }
  // The grid is repainted and the journal flushed whether or not the deletion was confirmed.
  DBGrid1->viewport()->update();
  journal.Flush();
}

void TfrmTarnwick::ShowEntryPicture() {
  const std::string name = cdsFish.GetFieldText("PicName");
  // PicName "a.jpg" with picDataPath "/opt/app/PicData/" gives "/opt/app/PicData/a.jpg". The path
  // is kept for 拡大表示 in either branch.
  picturePath = picDataPath + name;
  if (files::FileExists(picturePath)) {
    Image1->Picture().LoadFromFile(picturePath);
    // 拡大表示 is on only when the file exists.
    PicUp->setEnabled(true);
  } else {
    Image1->Picture().Clear();
    Panel1->SetCaption(Cp932("画像がないか名前が変更されています。"));
    PicUp->setEnabled(false);
  }
}

void TfrmTarnwick::FileOpenClick() {
  OpenDataFile();
}

void TfrmTarnwick::btnNewClick() {
  SetInputsEnabled(1);
  ClearInputs();
  // New-entry state: only 追加 and 取消 are on. ClearInputs has set inputsEntryRow to -1, so the
  // inputs are not taken to show any row.
  SetButtonStates(0, 1, 1, 0, 0, 0);
  datePicker->setFocus();
}

void TfrmTarnwick::btnAddClick() {
  AddEntry();
}

void TfrmTarnwick::btnEditClick() {
  // 確定 writes the inputs over the current entry, so they must show that entry: after the
  // keyboard has moved on, or while they show none, it is loaded as a cell click would.
  if (cdsFish.EntryCount() > 0 && cdsFish.CurrentRow() != inputsEntryRow) {
    LoadInputs();
    ShowEntryPicture();
  }
  SetInputsEnabled(1);
  // Editing state: only 取消 and 確定 are on.
  SetButtonStates(0, 0, 1, 0, 1, 0);
  datePicker->setFocus();
}

void TfrmTarnwick::btnOKClick() {
  CommitEntry();
}

void TfrmTarnwick::btnEscClick() {
  ClearInputs();
  SetInputsEnabled(0);
  // Back to browsing, with 取消 left on alongside 新規, 編集 and 削除.
  SetButtonStates(1, 0, 1, 1, 0, 1);
}

void TfrmTarnwick::btnDelClick() {
  DeleteEntry();
}

void TfrmTarnwick::DBGrid1CellClick() {
  // Does nothing until a file has been opened through OpenDataFileAt.
  if (fileOpened != 1) return;
  LoadInputs();
  ShowEntryPicture();
  SetButtonStates(1, 0, 0, 1, 0, 1);
}

void TfrmTarnwick::UpdateToolMenu() {
  for (QAction* item : ToolMain->actions())
    item->setEnabled(cdsFish.State() != StoreState::Closed);
}

void TfrmTarnwick::ShowEntry(int row) {
  // Out-of-range rows are ignored. The move is relative: going from current row 3 to row 7 moves
  // by +4.
  if (fileOpened != 1 || row < 0 || row >= cdsFish.EntryCount()) return;
  cdsFish.MoveCurrent(row - cdsFish.CurrentRow());
  DBGrid1CellClick();
}

std::size_t TfrmTarnwick::AddEntries(const std::vector<EntryTexts>& entries) {
  static constexpr const char* kFields[] = {"Date",  "Weather", "Name",   "Size",
                                            "Place", "Memo",    "PicName"};
  // While 確定 waits to write the inputs over the current entry, that entry stays current.
  const bool editing = btnOK->isEnabled();
  // Remembered before the appends, which may move the current row.
  const int editedRow = cdsFish.CurrentRow();
  // The progress window is parented to the active window, such as the calling tool window, or to
  // this window when none is active.
  WorkProgress progress(QApplication::activeWindow() ? QApplication::activeWindow() : this,
                        Cp932("データを追加しています"));
  std::size_t added = 0;
  // A slice at a time: the grid follows once a slice and the slice's records reach the disk
  // together, then the windows repaint; 中止 or a stop signal ends the adding there.
  while (added < entries.size()) {
    {
      RecordStore::NoticeBatch batch(cdsFish);
      // A slice ends when all entries are added, its time is over or a stop is requested; `added`
      // counts only posted entries.
      for (; added < entries.size() && !progress.SliceOver() && !stop_request::Requested();
           ++added) {
        const EntryTexts& texts = entries[added];
        cdsFish.Append();
        try {
          for (std::size_t field = 0; field < texts.size(); ++field)
            cdsFish.SetFieldText(kFields[field], texts[field]);
          cdsFish.Post();
        } catch (...) {
          cdsFish.Cancel();  // the entry that failed is not half made; those before it stay
          try {
            journal.Flush();
          } catch (const Failure&) {
            // The records wait for the next flush; the entry's own failure is the one to report.
          }
          // Rethrown with `added` not counting the failed entry. The slice's batch ends as the
          // exception unwinds.
          throw;
        }
        // Each entry is accepted as soon as it is posted, as PostInputs does.
        cdsFish.AcceptAllChanges();
      }
    }
    // Flushed once per slice, after the batch's scope has closed.
    journal.Flush();
    // Continue is asked only when entries remain and no stop is pending. It gets the counts, for
    // example 250 of 1000, and a false answer ends the loop.
    if (added == entries.size() || stop_request::Requested() ||
        !progress.Continue(added, entries.size())) {
      break;
    }
  }
  // Only while editing and when a row was current. This is a relative move, as in ShowEntry.
  if (editing && editedRow >= 0) cdsFish.MoveCurrent(editedRow - cdsFish.CurrentRow());
  // Fewer than entries.size() when the adding was stopped.
  return added;
}

void TfrmTarnwick::PicReClick() {
  // The name editor is given the picture folder.
  frmPicNameEdit->Present(picDataPath);
}

void TfrmTarnwick::PicUpClick() {
  // Gets the path of the last entry shown, even when that file was missing.
  frmZoomUpPic->Present(picturePath);
}
