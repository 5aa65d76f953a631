#pragma once

#include <string_view>

// Copying a file the user chose into a folder of the program's under a name of its own.
namespace files {

enum class NewCopy {
  Copied,            // the copy and its name are on disk
  NameTaken,         // something stands at the name already (a link among them): untouched
  SourceUnreadable,  // the original cannot be read whole, or changed while it was read
  CannotWrite,       // the folder refuses a new file, or the disk its bytes
};

// Copies the regular file `source` into `folder` as `name` (CP932): the new file is made
// exclusively, so that nothing already there is ever replaced, and its bytes and then the
// folder are flushed to disk before Copied is given. The original is only read. On any other
// outcome the part of a copy that was made is removed again.
NewCopy CopyIntoNewFile(std::string_view source, std::string_view folder, std::string_view name);

// Whether the two regular files hold the same bytes; false when either cannot be read.
bool SameContent(std::string_view first, std::string_view second);

}  // namespace files
