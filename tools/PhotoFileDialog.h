#pragma once

#include <optional>
#include <string>
#include <vector>

class QWidget;

// Qt's own file dialog (not the desktop's), modal, for the photos to turn into entries: several
// photo files, or one folder (a camera's or phone's DCIM, say). Paths in CP932, characters
// without a CP932 form escaped; empty or nullopt when cancelled. It starts in the user's
// pictures folder; the process's current directory stays as it is.
std::vector<std::string> ChoosePhotoFiles(QWidget* parent);
std::optional<std::string> ChoosePhotoFolder(QWidget* parent);
