#pragma once

#include <string>

#include "storage/JournalOwner.h"

// The name of the crash journal this run keeps beside the data file `dataName` (a name short
// enough to need no short form).
inline std::string OwnJournalName(const std::string& dataName) {
  return "." + dataName + JournalNameEnd(ThisJournalOwner());
}
