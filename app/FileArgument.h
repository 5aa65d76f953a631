#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The catch log a command line names, as a file manager's "open with" or a terminal passes it:
// one path, as bytes on disk, absolute or relative to the current folder. "--" ends the
// options, so that a file whose name starts with "-" can be named; the program has no option.
struct FileArgument {
  std::optional<std::string> path;  // the CP932 absolute path to open, as 開く gives one
  std::string problem;              // why nothing is opened (CP932); empty when all is well
};

// `arguments` are those after the program's name, Qt's own taken out; `currentFolder` is the
// current folder's bytes on disk, or nullopt when it cannot be found.
FileArgument ReadFileArgument(const std::vector<std::string_view>& arguments,
                              const std::optional<std::string>& currentFolder);

// The same for the process: its arguments and its current folder.
FileArgument ReadFileArgument(int argc, char** argv);
