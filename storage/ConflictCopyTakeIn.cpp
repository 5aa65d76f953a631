#include "storage/ConflictCopyTakeIn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <unordered_map>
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

// Which column of `source` holds each of `fields` (by name); none where the source lacks it.
std::vector<std::optional<std::size_t>> ColumnsOf(const RecordStore& source,
                                                  const std::vector<Field>& fields) {
  std::vector<std::optional<std::size_t>> columns;
  for (const Field& field : fields) {
    std::optional<std::size_t> column;
    for (std::size_t i = 0; i < source.Fields().size(); ++i) {
      if (source.Fields()[i].name == field.name) column = i;
    }
    columns.push_back(column);
  }
  return columns;
}

// Row `row`'s values in those columns; absent where the source lacks the field.
EntryValues EntryAt(const RecordStore& source, int row,
                    const std::vector<std::optional<std::size_t>>& columns) {
  EntryValues values;
  values.reserve(columns.size());
  for (const auto& column : columns)
    values.push_back(column ? source.RowFieldText(row, *column) : std::nullopt);
  return values;
}

// The values as one key, so that entries are told apart by hashing rather than by comparing
// them one against another: each value its length before it, an absent one a mark of its own.
const std::string& KeyOf(const EntryValues& values, std::string& key) {
  key.clear();
  for (const auto& value : values) {
    if (!value) {
      key.push_back('\0');
      continue;
    }
    const auto length = static_cast<std::uint32_t>(value->size());
    key.push_back('\1');
    key.append(reinterpret_cast<const char*>(&length), sizeof length);
    key += *value;
  }
  return key;
}

}  // namespace

std::vector<EntryValues> EntriesMissingFrom(const RecordStore& store, const std::string& copyPath) {
  // Built open on the empty structure: closed first, then opened on the copy.
  RecordStore copy(store.Name(), StoredEmptyStructure());
  copy.Close();
  copy.SetFileName(copyPath);
  copy.Open();
  stop_request::Poll stop;
  std::string key;
  std::unordered_map<std::string, std::size_t> held;
  held.reserve(static_cast<std::size_t>(store.EntryCount()));
  const auto heldColumns = ColumnsOf(store, store.Fields());
  for (int row = 0; row < store.EntryCount(); ++row) {
    stop.Check();
    ++held[KeyOf(EntryAt(store, row, heldColumns), key)];
  }
  std::vector<EntryValues> missing;
  const auto copyColumns = ColumnsOf(copy, store.Fields());
  for (int row = 0; row < copy.EntryCount(); ++row) {
    stop.Check();
    EntryValues entry = EntryAt(copy, row, copyColumns);
    auto found = held.find(KeyOf(entry, key));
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
