#pragma once

#include <string>
#include <string_view>
#include <vector>

// The copies a sync engine makes of a file both computers changed before it could carry
// either change over; the file keeps one side's bytes and the copy the other's.
enum class SyncEngine { None, Syncthing, Nextcloud, Dropbox };

// Which engine's conflict copy of the file `name` the file `candidate` is (both names without
// folder, as on disk); None for any other name, however alike:
//   Syncthing  NAME.sync-conflict-YYYYMMDD-HHMMSS-DEVICE.EXT (older: without -DEVICE)
//   Nextcloud  NAME (conflicted copy [USER ]YYYY-MM-DD HHMMSS).EXT
//   Dropbox    NAME (WHO's conflicted copy YYYY-MM-DD[ (N)]).EXT
SyncEngine ConflictCopyOf(std::string_view name, std::string_view candidate);

// The conflict copies of the file at `path` (as on disk) that stand beside it: their paths,
// plain files only (never a link, nor another name of the file itself), in name order.
std::vector<std::string> ConflictCopiesBeside(const std::string& path);
