#pragma once

#include <optional>
#include <string>

class QWidget;

enum class CsvFileUse { Read, Write };

// Qt's own file dialog (not the desktop's), modal, for a CSV file: an existing one to read, or
// a name to write to (the caller asks before replacing a file). The path in CP932, characters
// without a CP932 form escaped; nullopt when cancelled.
std::optional<std::string> ChooseCsvFile(QWidget* parent, CsvFileUse use);
