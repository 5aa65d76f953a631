#include "storage/ConflictCopyTakeIn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "platform/HiddenName.h"
#include "platform/PosixFile.h"
#include "platform/StopRequest.h"
#include "storage/CrashJournal.h"
#include "storage/RecordStore.h"

namespace {

constexpr int kMostSetAside = 1000;

// The values of every entry of `source`, in the field order of `fields`; a field the source
// lacks is absent.
std::vector<EntryValues> EntriesOf(const RecordStore& source, const std::vector<Field>& fields) {
  std::vector<std::optional<std::size_t>> columns;
  for (const Field& field : fields) {
    std::optional<std::size_t> column;
    for (std::size_t i = 0; i < source.Fields().size(); ++i) {
      if (source.Fields()[i].name == field.name) column = i;
    }
    columns.push_back(column);
  }
  std::vector<EntryValues> entries;
  stop_request::Poll stop;
  for (int row = 0; row < source.EntryCount(); ++row) {
    stop.Check();
    EntryValues values;
    for (const auto& column : columns)
      values.push_back(column ? source.RowFieldText(row, *column) : std::nullopt);
    entries.push_back(std::move(values));
  }
  return entries;
}

}  // namespace

std::vector<EntryValues> EntriesMissingFrom(const RecordStore& store, const std::string& copyPath) {
  // Built open on the empty structure: closed first, then opened on the copy.
  RecordStore copy(store.Name(), StoredEmptyStructure());
  copy.Close();
  copy.SetFileName(copyPath);
  copy.Open();
  std::map<EntryValues, std::size_t> held;
  for (EntryValues& entry : EntriesOf(store, store.Fields()))
    ++held[std::move(entry)];
  std::vector<EntryValues> missing;
  for (EntryValues& entry : EntriesOf(copy, store.Fields())) {
    auto found = held.find(entry);
    if (found != held.end() && found->second > 0) {
      --found->second;
    } else {
      missing.push_back(std::move(entry));
    }
  }
  copy.Close();
  return missing;
}

void AddEntries(RecordStore& store, CrashJournal& journal,
                const std::vector<EntryValues>& entries) {
  const std::vector<Field>& fields = store.Fields();
  // What watches the store follows once, not for each entry.
  const RecordStore::NoticeBatch batch(store);
  stop_request::Poll stop(256);
  try {
    for (const EntryValues& entry : entries) {
      stop.Check();
      store.Append();
      try {
        for (std::size_t i = 0; i < fields.size(); ++i) {
          if (entry[i]) store.SetFieldText(fields[i].name, *entry[i]);
        }
        store.Post();
      } catch (...) {
        store.Cancel();
        throw;
      }
      store.AcceptAllChanges();  // one journal record per entry, as the window makes them
    }
  } catch (const Failure&) {
    // What was added stays, journalled; the copy stays where it is and is offered again.
    try {
      journal.Flush();
    } catch (const Failure&) {
      // The first failure is the one to report.
    }
    throw;
  }
  // Flushed once: until the copy is set aside its entries are safe in it, and a copy of a
  // hundred thousand entries must not take as many waits for the disk.
  journal.Flush();
}

std::string SetConflictCopyAside(const std::string& copyPath) {
  const std::string aside = files::HiddenSiblingPath(copyPath, ".taken-in", 5);
  for (int n = 1; n <= kMostSetAside; ++n) {
    const std::string name = n == 1 ? aside : aside + "-" + std::to_string(n);
    if (files::RenameWithoutReplacing("", copyPath, name)) {
      const std::size_t slash = copyPath.rfind('/');
      const auto folder =
          cp932::ToSystemName(slash == std::string::npos ? "." : copyPath.substr(0, slash + 1));
      if (folder) {
        const files::posix::UniqueFd handle(
            open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (handle.IsOpen()) fsync(handle.Get());
      }
      return name;
    }
    const auto systemName = cp932::ToSystemName(name);
    struct stat status {};
    if (!systemName || lstat(systemName->c_str(), &status) != 0) break;
  }
  return {};
}
