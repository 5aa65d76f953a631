/*
 * Recognises sync engines' conflict copies of a file by name and lists those lying in the file's
 * folder. ConflictCopyOf splits off the extension, requires the candidate to carry the same stem
 * and extension, and passes the text between them to one matcher per engine. Each matcher walks
 * that text with NameCursor, which consumes a part only when the whole part is there.
 * ConflictCopiesBeside reads the folder, keeps the names that match and are regular files other
 * than the log itself, and sorts them.
 */
#include "storage/ConflictCopyName.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace {

// Takes from the front of a name, each step only when the whole part is there.
class NameCursor {
 public:
  explicit NameCursor(std::string_view rest) : rest_(rest) {}

  bool Text(std::string_view text) {
    // On a mismatch `rest_` stays as it was, so later steps see the same text.
    if (!rest_.starts_with(text)) return false;
    rest_.remove_prefix(text.size());
    return true;
  }
  bool Digits(std::size_t count) {
    return Run(count, [](char c) { return c >= '0' && c <= '9'; });
  }
  // A Syncthing short device id: seven of A-Z and 2-7, in capitals.
  bool DeviceId() {
    return Run(7, [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7'); });
  }
  // Text up to (not into) `text`, without parentheses, not empty.
  bool Words(std::string_view text) {
    const std::size_t at = rest_.find(text);
    // Position 0 would leave the words empty; the first occurrence of `text` ends them.
    if (at == 0 || at == std::string_view::npos) return false;
    if (rest_.substr(0, at).find_first_of("()/") != std::string_view::npos) return false;
    rest_.remove_prefix(at);
    return true;
  }
  bool Date() { return Digits(4) && Text("-") && Digits(2) && Text("-") && Digits(2); }
  bool AtEnd() const { return rest_.empty(); }
  std::string_view Rest() const { return rest_; }

 private:
  template <typename Accept>
  bool Run(std::size_t count, Accept accept) {
    // The size is checked first so that no more than `rest_` holds is read.
    if (rest_.size() < count || !std::all_of(rest_.begin(), rest_.begin() + count, accept))
      return false;
    rest_.remove_prefix(count);
    return true;
  }

  std::string_view rest_;
};

bool IsSyncthingMark(std::string_view mark) {
  NameCursor at(mark);
  if (!at.Text(".sync-conflict-") || !at.Digits(8) || !at.Text("-") || !at.Digits(6)) return false;
  // The device part is optional, but once its dash is there it must be complete and end the mark.
  return at.AtEnd() || (at.Text("-") && at.DeviceId() && at.AtEnd());
}

bool IsNextcloudMark(std::string_view mark) {
  NameCursor at(mark);
  if (!at.Text(" (conflicted copy ")) return false;
  // "[USER ]YYYY-MM-DD HHMMSS)": the user's name, when there is one, holds no parenthesis.
  constexpr std::size_t kStamp = std::string_view("YYYY-MM-DD HHMMSS)").size();
  const std::string_view rest = at.Rest();
  if (rest.size() < kStamp) return false;
  // The user part is whatever precedes the fixed-length stamp; when present it needs at least one
  // character and a trailing space.
  const std::string_view user = rest.substr(0, rest.size() - kStamp);
  if (!user.empty() &&
      (user.size() < 2 || !user.ends_with(' ') || user.find_first_of("()/") != user.npos))
    return false;
  NameCursor stamp(rest.substr(user.size()));
  return stamp.Date() && stamp.Text(" ") && stamp.Digits(6) && stamp.Text(")") && stamp.AtEnd();
}

bool IsDropboxMark(std::string_view mark) {
  NameCursor at(mark);
  // `Words` stops at the first "s conflicted copy ", so WHO is everything between " (" and that
  // text.
  if (!at.Text(" (") || !at.Words("s conflicted copy ") || !at.Text("s conflicted copy ") ||
      !at.Date())
    return false;
  if (at.Text(")")) return at.AtEnd();
  const std::size_t close = at.Rest().find(')');
  // `close` is measured on " (N))", so N has close - 2 digits. Example: " (12))" has close 4,
  // giving 2 digits. `close > 2` demands at least one digit, and a missing ')' makes Digits fail.
  return at.Text(" (") && close > 2 && at.Digits(close - 2) && at.Text("))") && at.AtEnd();
}

}  // namespace

SyncEngine ConflictCopyOf(std::string_view name, std::string_view candidate) {
  // The engines put their mark before the extension; a name without one takes it at its end.
  const std::size_t dot = name.rfind('.');
  // `dot > 0` gives a name that starts with its only dot no extension.
  const bool hasExtension = dot != std::string_view::npos && dot > 0;
  const std::string_view stem = hasExtension ? name.substr(0, dot) : name;
  const std::string_view extension = hasExtension ? name.substr(dot) : std::string_view();
  // A strictly longer candidate leaves a mark that is not empty.
  if (candidate.size() <= name.size() || !candidate.starts_with(stem) ||
      !candidate.ends_with(extension))
    return SyncEngine::None;
  const std::string_view mark =
      candidate.substr(stem.size(), candidate.size() - stem.size() - extension.size());
  if (IsSyncthingMark(mark)) return SyncEngine::Syncthing;
  if (IsNextcloudMark(mark)) return SyncEngine::Nextcloud;
  if (IsDropboxMark(mark)) return SyncEngine::Dropbox;
  return SyncEngine::None;
}

std::vector<std::string> ConflictCopiesBeside(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // The folder keeps its slash so that a copy's path is the folder and name joined directly.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::vector<std::string> copies;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
  if (!listing) return copies;
  struct stat log {};
  // If the log cannot be stat'ed, no copy is excluded as another name of it.
  const bool logExists = stat(path.c_str(), &log) == 0;
  while (const dirent* entry = readdir(listing.get())) {
    if (ConflictCopyOf(name, entry->d_name) == SyncEngine::None) continue;
    const std::string copy = (slash == std::string::npos ? "" : folder) + entry->d_name;
    struct stat status {};
    // lstat judges a symbolic link itself, so links are left out.
    if (lstat(copy.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    // A second name of the catch log itself is no copy of it.
    if (logExists && status.st_dev == log.st_dev && status.st_ino == log.st_ino) continue;
    copies.push_back(copy);
  }
  // readdir gives no set order, so the list is sorted by name.
  std::sort(copies.begin(), copies.end());
  return copies;
}
