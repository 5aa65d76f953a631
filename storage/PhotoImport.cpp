#include "storage/PhotoImport.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <numeric>

#include "platform/Calendar.h"
#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "platform/JapaneseLocale.h"
#include "platform/MessageText.h"
#include "platform/NewFileCopy.h"
#include "storage/CatchFinder.h"
#include "storage/ContentHash.h"
#include "storage/RecordStore.h"

namespace photo_import {
namespace {

// Digits at `at`, `count` of them; nullopt when any is no digit.
std::optional<int> DigitsAt(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

std::string TwoDigits(int value) {
  return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

std::string_view FileNameOf(std::string_view path) {
  // '/' is never the second byte of a double-byte character.
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The extension a copy keeps: the original's in lower case, "jpeg" shortened to "jpg".
std::string KeptExtension(std::string_view original) {
  const std::string_view name = FileNameOf(original);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string extension = cp932::ToLower(name.substr(dot + 1));
  return extension == "jpeg" ? "jpg" : extension;
}

// The clash suffixes in the order they are given: none, "a" to "z", "aa" to "zz".
std::string Suffix(int n) {
  if (n == 0) return {};
  if (n <= 26) return std::string(1, static_cast<char>('a' + n - 1));
  const int pair = n - 27;
  return {static_cast<char>('a' + pair / 26), static_cast<char>('a' + pair % 26)};
}
constexpr int kSuffixes = 1 + 26 + 26 * 26;

// Files of one size are told apart by a hash of their bytes, each file read once, before two
// are compared byte for byte: many photos of one size cost a reading each, not one a pair.
class HashesOfFiles {
 public:
  // Whether the two files of one size hold the same bytes; `many` when either may be compared
  // with others too, which makes hashing them worth it.
  bool Same(const std::string& a, const std::string& b, bool many) {
    if (many) {
      const std::optional<std::uint64_t> hashA = HashOf(a), hashB = HashOf(b);
      if (!hashA || !hashB || *hashA != *hashB) return false;
    }
    return files::SameContent(a, b);
  }

 private:
  std::optional<std::uint64_t> HashOf(const std::string& path) {
    if (const auto known = hashes_.find(path); known != hashes_.end()) return known->second;
    std::optional<std::uint64_t> hash;
    try {
      const ByteBuffer bytes = files::ReadWholeFile(path, kLargestHashed);
      hash = ContentHash(bytes.View());
    } catch (const Failure&) {
      // Unreadable: it equals nothing.
    }
    hashes_.emplace(path, hash);
    return hash;
  }

  static constexpr std::size_t kLargestHashed = std::size_t{1} << 30;
  std::map<std::string, std::optional<std::uint64_t>> hashes_;
};

bool StoredName(const std::set<std::string>& names, std::string_view name) {
  return names.contains(std::string(name));
}

}  // namespace

std::optional<TakenAt> ParseStamp(std::string_view stamp) {
  // "YYYY:MM:DD HH:MM:SS", perhaps followed by the NUL the field ends with.
  while (!stamp.empty() && (stamp.back() == '\0' || stamp.back() == ' '))
    stamp.remove_suffix(1);
  if (stamp.size() != 19 || stamp[4] != ':' || stamp[7] != ':' || stamp[10] != ' ' ||
      stamp[13] != ':' || stamp[16] != ':') {
    return std::nullopt;
  }
  const auto year = DigitsAt(stamp, 0, 4), month = DigitsAt(stamp, 5, 2),
             day = DigitsAt(stamp, 8, 2), hour = DigitsAt(stamp, 11, 2),
             minute = DigitsAt(stamp, 14, 2), second = DigitsAt(stamp, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (!IsValidCivilDate({*year, *month, *day}) || *hour > 23 || *minute > 59 || *second > 60) {
    return std::nullopt;
  }
  return TakenAt{*year, *month, *day, *hour, *minute, std::min(*second, 59)};
}

std::optional<std::string> ParseOffset(std::string_view offset) {
  while (!offset.empty() && (offset.back() == '\0' || offset.back() == ' '))
    offset.remove_suffix(1);
  if (offset.size() != 6 || (offset[0] != '+' && offset[0] != '-') || offset[3] != ':') {
    return std::nullopt;
  }
  const auto hours = DigitsAt(offset, 1, 2), minutes = DigitsAt(offset, 4, 2);
  if (!hours || !minutes || *hours > 14 || *minutes > 59) return std::nullopt;
  return std::string(offset);
}

TakenAt LocalTimeOf(std::int64_t seconds) {
  const auto time = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) return {1970, 1, 1, 0, 0, 0};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     std::min(local.tm_sec, 59)};
}

std::string DateText(const TakenAt& taken) {
  const std::optional<int> day = DayNumberFromCivil({taken.year, taken.month, taken.day});
  return day ? japanese_locale::FormatShortDate(*day) : std::string();
}

std::string TakenText(const Photo& photo) {
  std::string text = DateText(photo.taken) + " " + TwoDigits(photo.taken.hour) + ":" +
                     TwoDigits(photo.taken.minute) + ":" + TwoDigits(photo.taken.second);
  if (!photo.offset.empty()) text += " " + photo.offset;
  if (photo.fromFileTime) text += Cp932("（ファイルの更新日時）");
  return text;
}

std::optional<std::string> FreeName(const TakenAt& when, std::string_view original,
                                    const std::function<bool(std::string_view)>& taken) {
  const std::string extension = KeptExtension(original);
  if (extension.empty()) return std::nullopt;
  const std::string base = std::to_string(when.year) + TwoDigits(when.month) + TwoDigits(when.day) +
                           TwoDigits(when.hour) + TwoDigits(when.minute) + TwoDigits(when.second);
  for (int n = 0; n < kSuffixes; ++n) {
    const std::string name = base + Suffix(n) + "." + extension;
    if (name.size() > kPictureNameBytes) return std::nullopt;
    if (!taken(name)) return name;
  }
  return std::nullopt;
}

std::set<std::string> PictureNamesOf(const RecordStore& store) {
  std::set<std::string> names;
  const std::optional<std::size_t> field = FieldIndex(store, "PicName");
  if (!field) return names;
  for (int row = 0; row < store.EntryCount(); ++row) {
    if (auto name = store.RowFieldText(row, *field); name && !name->empty()) {
      names.insert(*std::move(name));
    }
  }
  return names;
}

Holdings LookAt(std::string pictureFolder, std::set<std::string> entryNames) {
  Holdings holdings{std::move(pictureFolder), {}, std::move(entryNames)};
  std::vector<std::string> names;
  try {
    names = files::SearchFolder(holdings.pictureFolder, "*.*");
  } catch (const Failure&) {
    // A folder that cannot be read holds nothing to compare with; copying into it will say why.
  }
  for (std::string& name : names) {
    const auto path = cp932::ToSystemName(holdings.pictureFolder + name);
    struct stat status {};
    if (path && stat(path->c_str(), &status) == 0) {
      holdings.files.push_back({std::move(name), static_cast<std::uint64_t>(status.st_size)});
    }
  }
  return holdings;
}

std::optional<std::vector<PlannedPhoto>> Plan(const std::vector<Photo>& photos,
                                              const Holdings& holdings,
                                              const std::function<bool()>& stopped) {
  std::vector<PlannedPhoto> plan(photos.size());
  std::multimap<std::uint64_t, std::string> folderBySize;
  for (const Holdings::File& file : holdings.files)
    folderBySize.emplace(file.size, holdings.pictureFolder + file.name);
  std::multimap<std::uint64_t, std::size_t> chosenBySize;
  HashesOfFiles hashes;
  for (std::size_t i = 0; i < photos.size(); ++i) {
    if (stopped && stopped()) return std::nullopt;
    const Photo& photo = photos[i];
    PlannedPhoto& planned = plan[i];
    const auto [first, last] = folderBySize.equal_range(photo.size);
    for (auto file = first; file != last && planned.verdict == Verdict::Add; ++file) {
      if (hashes.Same(file->second, photo.path, std::distance(first, last) > 1)) {
        planned.verdict = Verdict::Duplicate;
        const std::string_view kept = FileNameOf(file->second);
        planned.reason = FormatText(Cp932("画像フォルダの %s と同じ写真です"), {kept});
        // A copy that a crash or a stop left without its entry says so.
        if (!StoredName(holdings.entryNames, kept)) {
          planned.reason += Cp932("（その釣果はありません）");
        }
      }
    }
    const auto [same, end] = chosenBySize.equal_range(photo.size);
    for (auto earlier = same; earlier != end && planned.verdict == Verdict::Add; ++earlier) {
      if (hashes.Same(photos[earlier->second].path, photo.path, std::distance(same, end) > 1)) {
        planned.verdict = Verdict::Duplicate;
        planned.reason = FormatText(Cp932("%s と同じ写真です"), {photos[earlier->second].path});
      }
    }
    if (planned.verdict == Verdict::Add &&
        StoredName(holdings.entryNames, FileNameOf(photo.path))) {
      planned.verdict = Verdict::Duplicate;
      planned.reason =
          FormatText(Cp932("釣果の画像名 %s と同じ名前です"), {FileNameOf(photo.path)});
    }
    if (planned.verdict == Verdict::Add) chosenBySize.emplace(photo.size, i);
  }
  // Names in the order the photos were taken, the list's order among those of one second.
  std::vector<std::size_t> order(photos.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return photos[a].taken < photos[b].taken; });
  std::set<std::string> used;
  for (const Holdings::File& file : holdings.files)
    used.insert(cp932::ToLower(file.name));
  for (const std::string& name : holdings.entryNames)
    used.insert(cp932::ToLower(name));
  // The photos to add first, then the duplicates, for those added all the same.
  for (const bool duplicates : {false, true}) {
    for (const std::size_t i : order) {
      if ((plan[i].verdict == Verdict::Duplicate) != duplicates) continue;
      // Letter case aside, so that the names stay apart on a memory card's file system too.
      const auto name = FreeName(photos[i].taken, photos[i].path, [&](std::string_view n) {
        return used.contains(cp932::ToLower(n));
      });
      if (!name) {
        plan[i] = {Verdict::Problem, {}, Cp932("20 バイトに収まる名前を付けられません")};
        continue;
      }
      used.insert(cp932::ToLower(*name));
      plan[i].newName = *name;
    }
  }
  return plan;
}

ImportRun::ImportRun(std::string pictureFolder, std::vector<ToCopy> photos,
                     std::set<std::string> entryNames, AddEntriesCall add)
    : folder_(std::move(pictureFolder)),
      photos_(std::move(photos)),
      entryNames_(std::move(entryNames)),
      add_(std::move(add)) {}

bool ImportRun::Taken(std::string_view name) const {
  if (StoredName(entryNames_, name)) return true;
  const auto path = cp932::ToSystemName(folder_ + std::string(name));
  struct stat status {};
  return !path || lstat(path->c_str(), &status) == 0;
}

bool ImportRun::Step() {
  if (ended_ || next_ >= photos_.size()) return false;
  const ToCopy& photo = photos_[next_++];
  std::string name = photo.newName;
  for (;;) {
    const files::NewCopy copy = StoredName(entryNames_, name)
                                    ? files::NewCopy::NameTaken
                                    : files::CopyIntoNewFile(photo.source, folder_, name);
    if (copy == files::NewCopy::Copied) break;
    if (copy == files::NewCopy::SourceUnreadable) {
      problems_.push_back(FormatText(
          Cp932("写真 %s を読めませんでした（消されたか、写す間に変わりました）"), {photo.source}));
      return true;
    }
    if (copy == files::NewCopy::CannotWrite) {
      problems_.push_back(FormatText(Cp932("画像フォルダ %s に写真を作成できません"), {folder_}));
      ended_ = true;
      return false;
    }
    // A file or an entry took the name since the photo was looked at: the next free one.
    const auto other =
        FreeName(photo.taken, photo.source, [&](std::string_view n) { return Taken(n); });
    if (!other) {
      problems_.push_back(
          FormatText(Cp932("写真 %s に 20 バイトに収まる名前を付けられません"), {photo.source}));
      return true;
    }
    name = *other;
  }
  if (add_({EntryTexts{DateText(photo.taken), "", "", "", "", "", name}}) == 0) {
    problems_.push_back(FormatText(
        Cp932("写真 %s は画像フォルダに写しましたが、その釣果は追加していません"), {name}));
    ended_ = true;
    return false;
  }
  entryNames_.insert(name);
  ++added_;
  return true;
}

}  // namespace photo_import
