#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace files {

// Keeps the bytes that a failed save could not put in place, in a new file named after the
// data file with ".rescue-YYYYMMDD-HHMMSS" (then "-2", "-3", ...) before its extension, so
// the name still gives the form the bytes are in (a stem too long for the file-name limit is
// cut), with the data file's permission bits. It goes to the data file's folder when that
// folder can be written, else to $XDG_DATA_HOME/tarnwick/rescue/ (~/.local/share when that is
// unset), which is made when missing; the folder is flushed. An existing file is never replaced.
// Gives the CP932 full path of the file written, or nullopt when neither place took it.
std::optional<std::string> WriteRescueFile(std::string_view dataPath, std::string_view bytes);

}  // namespace files
