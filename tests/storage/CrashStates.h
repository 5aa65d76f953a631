#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileCalls.h"

// Records every call by which the store and its journal change the files of one folder, and
// makes from them the states a crash may leave that folder in: after every prefix of the
// calls; with the last write torn at 512 bytes and at 4 KiB; with the last write's new region
// read as zeros (the file grew, its data never came); and with every call after the last
// flush of its file (data) or of the folder (names) lost.
namespace crash_states {

// Mark is no call: the workload notes there that a change has been posted.
enum class Kind { Create, Write, Truncate, Rename, Exchange, Unlink, SyncFile, SyncFolder, Mark };

struct Call {
  Kind kind;
  int file = -1;     // which file, for the calls on one
  std::string name;  // in the folder
  std::string to;    // a rename's new name; the other name of an exchange
  std::uint64_t at = 0;
  std::string bytes;  // what a write wrote; a truncate's length is `at`
};

// A folder's content: its names, each naming a file, and every file's bytes.
struct Disk {
  std::map<std::string, int> names;
  std::map<int, std::string> files;
  bool operator==(const Disk&) const = default;
};

class Recorder final : public files::FileCalls {
 public:
  explicit Recorder(std::string folder) : folder_(std::move(folder)) {}

  // Takes the folder as it stands as the disk before the calls, and starts recording.
  void Start() {
    start_ = Disk();
    calls_.clear();
    known_.clear();
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      if (!entry.is_regular_file()) continue;
      struct stat status {};
      stat(entry.path().c_str(), &status);
      const auto key = std::make_pair(status.st_dev, status.st_ino);
      if (!known_.contains(key)) {
        known_[key] = next_++;
        std::ifstream in(entry.path(), std::ios::binary);
        start_.files[known_[key]] = {std::istreambuf_iterator<char>(in), {}};
      }
      start_.names[entry.path().filename().string()] = known_[key];
    }
    recording_ = true;
  }
  void Stop() { recording_ = false; }
  // Notes that the change `name` stands for has been posted: any state after this point
  // must give it back.
  void Mark(std::string name) { Add({Kind::Mark, -1, std::move(name)}); }
  // Called before a rename onto `name` (or an exchange with it) is made, once; what it does is
  // recorded as well.
  void BeforeRenameOnto(std::string name, std::function<void()> action) {
    renameOnto_ = std::move(name);
    beforeRename_ = std::move(action);
  }

  const Disk& Before() const { return start_; }
  const std::vector<Call>& Calls() const { return calls_; }

  int Open(const char* path, int flags, mode_t mode) override {
    struct stat before {};
    const bool existed = lstat(path, &before) == 0;
    const int fd = FileCalls::Open(path, flags, mode);
    if (fd >= 0 && (flags & O_CREAT) && !existed) Created(path, fd);
    return fd;
  }
  int MakeTemporary(char* pattern, int flags) override {
    const int fd = FileCalls::MakeTemporary(pattern, flags);
    if (fd >= 0) Created(pattern, fd);
    return fd;
  }
  ssize_t Write(int fd, const void* bytes, std::size_t count) override {
    const off_t at = lseek(fd, 0, SEEK_CUR);
    const ssize_t written = FileCalls::Write(fd, bytes, count);
    Wrote(fd, bytes, written, at);
    return written;
  }
  ssize_t WriteAt(int fd, const void* bytes, std::size_t count, off_t offset) override {
    const ssize_t written = FileCalls::WriteAt(fd, bytes, count, offset);
    Wrote(fd, bytes, written, offset);
    return written;
  }
  int Truncate(int fd, off_t length) override {
    const int result = FileCalls::Truncate(fd, length);
    if (result == 0) Add({Kind::Truncate, FileOf(fd), {}, {}, static_cast<std::uint64_t>(length)});
    return result;
  }
  int Rename(const char* from, const char* to) override {
    const auto name = NameOf(to);
    if (recording_ && beforeRename_ && name == renameOnto_) std::exchange(beforeRename_, {})();
    const int result = FileCalls::Rename(from, to);
    if (result == 0 && NameOf(from) && name) Add({Kind::Rename, -1, *NameOf(from), *name});
    return result;
  }
  int Exchange(const char* first, const char* second) override {
    const auto name = NameOf(second);
    if (recording_ && beforeRename_ && name == renameOnto_) std::exchange(beforeRename_, {})();
    const int result = FileCalls::Exchange(first, second);
    if (result == 0 && NameOf(first) && name) Add({Kind::Exchange, -1, *NameOf(first), *name});
    return result;
  }
  int Unlink(const char* path) override {
    const int result = FileCalls::Unlink(path);
    if (result == 0 && NameOf(path)) Add({Kind::Unlink, -1, *NameOf(path)});
    return result;
  }
  int Sync(int fd) override {
    const int result = FileCalls::Sync(fd);
    struct stat status {
    }, folder{};
    if (result == 0 && fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
      if (stat(folder_.c_str(), &folder) == 0 && folder.st_ino == status.st_ino)
        Add({Kind::SyncFolder});
    } else if (result == 0) {
      Add({Kind::SyncFile, FileOf(fd)});
    }
    return result;
  }
  int SyncData(int fd) override {
    const int result = FileCalls::SyncData(fd);
    if (result == 0) Add({Kind::SyncFile, FileOf(fd)});
    return result;
  }

 private:
  std::optional<std::string> NameOf(const char* path) const {
    const std::string whole = path;
    if (!whole.starts_with(folder_ + "/")) return std::nullopt;
    return whole.substr(folder_.size() + 1);
  }
  int FileOf(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0) return -1;
    const auto found = known_.find({status.st_dev, status.st_ino});
    return found == known_.end() ? -1 : found->second;
  }
  void Created(const char* path, int fd) {
    struct stat status {};
    const auto name = NameOf(path);
    if (!recording_ || !name || fstat(fd, &status) != 0) return;
    const int file = next_++;
    known_[{status.st_dev, status.st_ino}] = file;  // a number freed before is a new file
    Add({Kind::Create, file, *name});
  }
  void Wrote(int fd, const void* bytes, ssize_t written, off_t at) {
    if (written <= 0) return;
    Add({Kind::Write,
         FileOf(fd),
         {},
         {},
         static_cast<std::uint64_t>(at),
         std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(written))});
  }
  void Add(Call call) {
    const bool onFile =
        call.kind == Kind::Write || call.kind == Kind::Truncate || call.kind == Kind::SyncFile;
    if (recording_ && !(onFile && call.file < 0)) calls_.push_back(std::move(call));
  }

  std::string folder_;
  bool recording_ = false;
  Disk start_;
  std::vector<Call> calls_;
  std::map<std::pair<dev_t, ino_t>, int> known_;
  int next_ = 0;
  std::string renameOnto_;
  std::function<void()> beforeRename_;
};

enum class Loss { None, TornAt512, TornAt4096, NewRegionZero, Unflushed };

inline const char* LossName(Loss loss) {
  switch (loss) {
    case Loss::None:
      return "whole";
    case Loss::TornAt512:
      return "last write torn at 512 B";
    case Loss::TornAt4096:
      return "last write torn at 4 KiB";
    case Loss::NewRegionZero:
      return "last write's new region zero";
    case Loss::Unflushed:
      return "unflushed calls lost";
  }
  return "";
}

// The disk after the first `count` calls, with `loss`; nullopt when the loss does not apply to
// them (the last call is no write it could tear or zero).
inline std::optional<Disk> DiskAfter(const Disk& start, const std::vector<Call>& calls,
                                     std::size_t count, Loss loss) {
  std::map<int, std::size_t> lastFileSync;
  std::optional<std::size_t> lastFolderSync;
  for (std::size_t i = 0; i < count; ++i) {
    if (calls[i].kind == Kind::SyncFile) lastFileSync[calls[i].file] = i;
    if (calls[i].kind == Kind::SyncFolder) lastFolderSync = i;
  }
  const auto flushed = [&](std::size_t i) {
    const Call& call = calls[i];
    if (call.kind == Kind::Write || call.kind == Kind::Truncate) {
      const auto sync = lastFileSync.find(call.file);
      return sync != lastFileSync.end() && sync->second > i;
    }
    if (call.kind == Kind::Create || call.kind == Kind::Rename || call.kind == Kind::Exchange ||
        call.kind == Kind::Unlink)
      return lastFolderSync && *lastFolderSync > i;
    return true;
  };
  if (loss != Loss::None && loss != Loss::Unflushed &&
      (count == 0 || calls[count - 1].kind != Kind::Write)) {
    return std::nullopt;
  }
  Disk disk = start;
  for (std::size_t i = 0; i < count; ++i) {
    const Call& call = calls[i];
    if (loss == Loss::Unflushed && !flushed(i)) continue;
    std::string& data = disk.files[call.file];
    switch (call.kind) {
      case Kind::Create:
        disk.files[call.file].clear();
        disk.names[call.name] = call.file;
        break;
      case Kind::Write: {
        std::string bytes = call.bytes;
        const std::size_t end = static_cast<std::size_t>(call.at) + bytes.size();
        if (i + 1 == count && loss == Loss::TornAt512) {
          if (bytes.size() <= 512) return std::nullopt;
          bytes.resize(512);
        } else if (i + 1 == count && loss == Loss::TornAt4096) {
          if (bytes.size() <= 4096) return std::nullopt;
          bytes.resize(4096);
        } else if (i + 1 == count && loss == Loss::NewRegionZero) {
          if (end <= data.size()) return std::nullopt;
          std::fill(bytes.begin() +
                        static_cast<long>(std::max<std::size_t>(data.size(), call.at) - call.at),
                    bytes.end(), '\0');
        }
        if (data.size() < call.at + bytes.size()) data.resize(call.at + bytes.size());
        std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<long>(call.at));
        break;
      }
      case Kind::Truncate:
        data.resize(call.at);
        break;
      case Kind::Rename:
        if (disk.names.contains(call.name)) {
          disk.names[call.to] = disk.names[call.name];
          disk.names.erase(call.name);
        }
        break;
      case Kind::Exchange:
        if (disk.names.contains(call.name) && disk.names.contains(call.to))
          std::swap(disk.names[call.name], disk.names[call.to]);
        break;
      case Kind::Unlink:
        disk.names.erase(call.name);
        break;
      case Kind::SyncFile:
      case Kind::SyncFolder:
      case Kind::Mark:
        break;
    }
  }
  // Files no name reaches are gone.
  std::erase_if(disk.files, [&](const auto& file) {
    return std::none_of(disk.names.begin(), disk.names.end(),
                        [&](const auto& name) { return name.second == file.first; });
  });
  return disk;
}

// Puts the disk's names and bytes into the empty folder; names of one file are hard links.
inline void Lay(const Disk& disk, const std::string& folder) {
  std::map<int, std::string> first;
  for (const auto& [name, file] : disk.names) {
    const std::string path = folder + "/" + name;
    if (first.contains(file)) {
      link(first[file].c_str(), path.c_str());
      continue;
    }
    first[file] = path;
    std::ofstream(path, std::ios::binary) << disk.files.at(file);
    chmod(path.c_str(), name.starts_with(".") ? 0600 : 0644);
  }
}

}  // namespace crash_states
