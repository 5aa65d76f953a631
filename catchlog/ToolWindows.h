#pragma once

#include <memory>

class CatchLogAccess;
class QWidget;
class TfrmCsvExport;
class TfrmCsvImport;
class TfrmFindCatch;
class TfrmPhotoImport;
class TfrmSeason;

// The tool windows of the catch log window, each made on its first use, shown without
// blocking, and owned here for as long as the catch log window lives. Each keeps the rules of
// a tool window of `owner`, the catch log window (ApplyToolWindowRules).
class ToolWindows {
 public:
  ToolWindows(CatchLogAccess& catchLog, QWidget& owner);
  ~ToolWindows();
  ToolWindows(const ToolWindows&) = delete;
  ToolWindows& operator=(const ToolWindows&) = delete;

  void OpenFind();
  void OpenSeason();
  // The CSV windows open here; the export offers the range the season window shows.
  void OpenCsvExport();
  void OpenCsvImport();
  void OpenPhotoImport();

  // nullptr until first opened.
  TfrmFindCatch* Find() const { return find_.get(); }
  TfrmSeason* Season() const { return season_.get(); }
  TfrmCsvExport* CsvExport() const { return csvExport_.get(); }
  TfrmCsvImport* CsvImport() const { return csvImport_.get(); }
  TfrmPhotoImport* PhotoImport() const { return photoImport_.get(); }

 private:
  CatchLogAccess& catchLog_;
  QWidget& owner_;
  std::unique_ptr<TfrmFindCatch> find_;
  std::unique_ptr<TfrmSeason> season_;
  std::unique_ptr<TfrmCsvExport> csvExport_;
  std::unique_ptr<TfrmCsvImport> csvImport_;
  std::unique_ptr<TfrmPhotoImport> photoImport_;
};
