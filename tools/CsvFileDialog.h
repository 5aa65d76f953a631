#pragma once

#include <optional>
#include <string>
#include <string_view>

class QWidget;

enum class CsvFileUse { Read, Write };

// Qt's own file dialog (not the desktop's), modal, for a CSV file: an existing one to read, or
// a name to write to (the caller asks before replacing a file), starting in `folder` (the
// current directory when empty). The path in CP932, characters without a CP932 form escaped;
// nullopt when cancelled. The process's current directory stays as it is.
std::optional<std::string> ChooseCsvFile(QWidget* parent, CsvFileUse use,
                                         const std::string& folder);

// The folder of the file `path` names, with its closing "/"; empty for a bare name. CSV files
// are looked for and written beside the catch log unless a folder is named.
std::string FolderOfFile(std::string_view path);
