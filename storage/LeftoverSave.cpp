#include "storage/LeftoverSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/PosixFile.h"
#include "storage/BinaryPacket.h"
#include "storage/ContentHash.h"
#include "storage/CrashJournal.h"
#include "storage/JournalFormat.h"
#include "storage/RecordStore.h"
#include "storage/XmlPacket.h"

namespace {

constexpr std::size_t kLargestJournalRead = std::size_t{1} << 30;
// How much of a copy's start must agree with the file for the file to be that copy cut short.
constexpr std::size_t kCopyStartCompared = 512;

// Whether one of the two starts the other.
bool Agree(std::string_view head, std::string_view start) {
  const std::size_t common = std::min(head.size(), start.size());
  return head.substr(0, common) == start.substr(0, common);
}

bool MayBeSave(std::string_view head) {
  static const std::string binaryStart = StoredEmptyStructure().substr(0, 4);
  constexpr std::string_view xmlStart = "<?xml version=";
  return std::all_of(head.begin(), head.end(), [](const char c) { return c == '\0'; }) ||
         Agree(head, binaryStart) || Agree(head, xmlStart);
}

// The journal's bytes, when it is the user's own single-linked file.
std::optional<std::string> ReadOwnJournal(std::string_view dataPath) {
  const std::optional<std::string> path = cp932::ToSystemName(CrashJournalPath(dataPath));
  if (!path) return std::nullopt;
  const files::posix::UniqueFd fd(
      open(path->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status;
  if (!fd.IsOpen() || fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_uid != geteuid() || status.st_nlink != 1 ||
      static_cast<std::uint64_t>(status.st_size) > kLargestJournalRead) {
    return std::nullopt;
  }
  return files::posix::ReadFirstBytes(fd.Get(), static_cast<std::size_t>(status.st_size));
}

// Whether the bytes read as a catch log in either form.
bool ReadsAsCatchLog(std::string_view bytes) {
  try {
    if (IsBinaryPacket(bytes)) {
      ReadBinaryPacket(bytes);
    } else {
      ReadXmlPacket(bytes);
    }
    return true;
  } catch (const Failure&) {
    return false;
  }
}

// The file the interrupted copy went into holds what the copy started from (the file its run
// opened, as the journal's header names it), or the new bytes' start over what it held: a copy
// cut short, which no catch log reads. A catch log other than the one opened came later.
bool CopyMayFinish(std::string_view journal, std::string_view current, std::string_view bytes) {
  JournalIdentity opened;
  try {
    opened = ReadJournalIdentity(journal);
  } catch (const Failure&) {
    return false;
  }
  if (opened.exists && opened.size == current.size() && opened.hash == ContentHash(current))
    return true;
  const std::size_t head = std::min({current.size(), bytes.size(), kCopyStartCompared});
  return head > 0 && current.substr(0, head) == bytes.substr(0, head) && !ReadsAsCatchLog(current);
}

}  // namespace

files::LeftoverChecks LeftoverChecksFor(std::string_view dataPath) {
  const std::string path(dataPath);
  return {.mayBeSave = MayBeSave,
          .wasBeingSaved =
              [path](std::string_view bytes) {
                const std::optional<std::string> journal = ReadOwnJournal(path);
                if (!journal) return false;
                const std::optional<SavedResult> save = FinalSave(*journal);
                return save && *save == SavedResultOf(bytes);
              },
          .copyMayFinish =
              [path](std::string_view current, std::string_view bytes) {
                const std::optional<std::string> journal = ReadOwnJournal(path);
                return journal && CopyMayFinish(*journal, current, bytes);
              }};
}
