#pragma once

#include <string_view>

#include "platform/FileSystem.h"

// What tells the leftovers of this program's saves of a catch log from files that merely have
// their names: a save's start (or nothing yet, or bytes a power cut left unwritten), and for a
// copy into a hard-linked catch log, the very bytes the journal of the ended run says its save
// was writing.
files::LeftoverChecks LeftoverChecksFor(std::string_view dataPath);
