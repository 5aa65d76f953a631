#pragma once

#include <string>

#include "storage/JournalOwner.h"

// The name of the crash journal this run keeps beside the data file `dataName`.
inline std::string OwnJournalName(const std::string& dataName) {
  const std::string path = OwnedJournalPath("/" + dataName, ThisJournalOwner(), 10);
  return path.substr(1);
}
