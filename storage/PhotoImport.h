#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class RecordStore;

// Photos turned into catch entries: each photo copied into the picture folder under a name
// that tells when it was taken, then one entry with that date and name added for it. Every
// text is CP932.
namespace photo_import {

// A moment as the camera's clock showed it.
struct TakenAt {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  auto operator<=>(const TakenAt&) const = default;
};

// "YYYY:MM:DD HH:MM:SS", as photos record when they were taken; nullopt for anything else,
// the blank and all-zero stamps of cameras whose clock was never set among them.
std::optional<TakenAt> ParseStamp(std::string_view stamp);
// "+09:00" or "-05:30"; nullopt for anything else.
std::optional<std::string> ParseOffset(std::string_view offset);
// The local clock's reading of a time in seconds since 1970 (a file's modification time).
TakenAt LocalTimeOf(std::int64_t seconds);

struct Photo {
  std::string path;  // the original, left as it is
  std::uint64_t size = 0;
  TakenAt taken;
  std::string offset;         // "+09:00", or empty when the photo records none
  bool fromFileTime = false;  // the photo records no time: its file's modification time
};

// "2025/05/03 06:15:12 +09:00"; a file's time is marked as such.
std::string TakenText(const Photo& photo);
// The entry's date, as the date input writes it: "2025/05/03".
std::string DateText(const TakenAt& taken);

// The longest 画像名 the catch log keeps.
constexpr std::size_t kPictureNameBytes = 20;

// A name for a photo taken at `taken` with the file name `original`: the time's fourteen
// digits (so that names sort as the photos were taken), a letter or two on a clash, and the
// original's extension in lower case ("jpeg" as "jpg"), at most 20 bytes; the first such name
// `taken` does not refuse. nullopt when none is left or the extension leaves no room.
std::optional<std::string> FreeName(const TakenAt& when, std::string_view original,
                                    const std::function<bool(std::string_view)>& taken);

enum class Verdict { Add, Duplicate, Problem };

struct PlannedPhoto {
  Verdict verdict = Verdict::Add;
  std::string newName;  // for Add, and for a duplicate should it be added all the same
  std::string reason;   // for Duplicate and Problem
};

// What the picture folder and the catch log hold, looked at once.
struct Holdings {
  std::string pictureFolder;  // ends in "/"
  struct File {
    std::string name;
    std::uint64_t size = 0;
  };
  std::vector<File> files;
  std::set<std::string> entryNames;  // the 画像名 of every entry
};

// The 画像名 of every entry of the open catch log.
std::set<std::string> PictureNamesOf(const RecordStore& store);
// The files of the picture folder (none when it cannot be read) and the entries' names.
Holdings LookAt(std::string pictureFolder, std::set<std::string> entryNames);

// What becomes of each photo, in their order: a photo whose bytes the picture folder holds,
// or that an earlier photo of the list repeats, or whose file name an entry already names, is
// a duplicate; the others get names that no file of the folder, no entry and no other photo
// has, given in the order the photos were taken. nullopt when `stopped` says so first.
std::optional<std::vector<PlannedPhoto>> Plan(const std::vector<Photo>& photos,
                                              const Holdings& holdings,
                                              const std::function<bool()>& stopped);

// An entry's texts in the grid's order: Date, Weather, Name, Size, Place, Memo, PicName.
using EntryTexts = std::array<std::string, 7>;
// Adds entries as 追加 does, each kept in the crash journal and on its disk when it returns;
// gives how many, fewer when the run is ending.
using AddEntriesCall = std::function<std::size_t(const std::vector<EntryTexts>&)>;

struct ToCopy {
  std::string source;
  TakenAt taken;
  std::string newName;
};

// Copies the photos one at a time, each under its new name (or the next free one, should a
// file or an entry have taken that meanwhile), and adds each photo's entry only once the copy
// is on disk, so that every entry names a photo that is there, whatever happens when.
class ImportRun {
 public:
  ImportRun(std::string pictureFolder, std::vector<ToCopy> photos, std::set<std::string> entryNames,
            AddEntriesCall add);

  // Copies the next photo and adds its entry. False when nothing is left to do: every photo
  // is done, the folder refuses new files, or the adding ended the run.
  bool Step();

  std::size_t Done() const { return next_; }
  std::size_t Total() const { return photos_.size(); }
  std::size_t Added() const { return added_; }
  // What went wrong, one message each, as they came.
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  bool Taken(std::string_view name) const;

  std::string folder_;
  std::vector<ToCopy> photos_;
  std::set<std::string> entryNames_;
  AddEntriesCall add_;
  std::size_t next_ = 0;
  std::size_t added_ = 0;
  bool ended_ = false;
  std::vector<std::string> problems_;
};

}  // namespace photo_import
