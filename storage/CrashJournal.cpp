#include "storage/CrashJournal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/FileCalls.h"
#include "platform/FileSystem.h"
#include "platform/HiddenName.h"
#include "platform/MessageText.h"
#include "storage/ContentHash.h"
#include "storage/JournalChanges.h"
#include "storage/JournalOwner.h"

namespace {

using files::posix::FolderOf;
using files::posix::UniqueFd;

constexpr int kMostKeptAside = 1000;

// Room for ".kept-1000" after a journal's name.
constexpr std::size_t kKeptAsideRoom = std::string_view(".kept-1000").size();

void SyncFolder(const std::string& path) {
  const UniqueFd folder(open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.IsOpen()) files::Calls().Sync(folder.Get());
}

bool ReadAll(int fd, std::string& bytes) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return false;
  bytes.resize(static_cast<std::size_t>(status.st_size));
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) bytes.resize(bytes.size() + 4096);
    const ssize_t count =
        pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) break;
    done += static_cast<std::size_t>(count);
  }
  bytes.resize(done);
  return true;
}

constexpr int kFallbackAttempts = 100;

std::string FallbackPattern(std::string_view dataPath) {
  return FallbackJournalPattern(dataPath, ThisJournalOwner(), kKeptAsideRoom);
}

// The first of this user's plain files under the owner's fallback journal names (the CP932
// `fallbackPattern`), in name order.
std::optional<std::string> FallbackJournal(std::string_view fallbackPattern) {
  const auto pattern = cp932::ToSystemName(fallbackPattern);
  const std::string_view end = ".journal";
  if (!pattern || pattern->size() < end.size() + kFallbackRandomPart) return std::nullopt;
  const std::string folder = FolderOf(*pattern);
  const std::size_t nameAt = pattern->rfind('/') + 1;  // 0 without a folder
  const std::string name = pattern->substr(nameAt);
  const std::string start = name.substr(0, name.size() - end.size() - kFallbackRandomPart);
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
  if (!listing) return std::nullopt;
  std::vector<std::string> found;
  while (const dirent* entry = readdir(listing.get())) {
    const std::string_view candidate = entry->d_name;
    if (candidate.size() != name.size() || !candidate.starts_with(start) ||
        !candidate.ends_with(end)) {
      continue;
    }
    struct stat status {};
    const std::string path = pattern->substr(0, nameAt) + std::string(candidate);
    if (lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_uid == geteuid()) {
      found.push_back(path);
    }
  }
  if (found.empty()) return std::nullopt;
  return cp932::FromSystemName(*std::min_element(found.begin(), found.end()));
}

}  // namespace

std::string CrashJournalPath(std::string_view dataPath) {
  // This user's and computer's journal, or else the earlier form that named no owner.
  std::string own = OwnedJournalPath(dataPath, ThisJournalOwner(), kKeptAsideRoom);
  const auto ownSystem = cp932::ToSystemName(own);
  struct stat status {};
  if (ownSystem && lstat(ownSystem->c_str(), &status) == 0 && status.st_uid == geteuid())
    return own;
  if (auto fallback = FallbackJournal(FallbackPattern(dataPath))) return *fallback;
  std::string earlier = EarlierJournalPath(dataPath, kKeptAsideRoom);
  const auto earlierSystem = cp932::ToSystemName(earlier);
  if (earlierSystem && lstat(earlierSystem->c_str(), &status) == 0) return earlier;
  return own;
}

CrashJournal::~CrashJournal() {
  if (fd_.IsOpen() && length_ <= kJournalHeaderSize) Remove();
}

void CrashJournal::Opened(std::string_view fileName, std::uint64_t packetHash) {
  if (fd_.IsOpen() && length_ <= kJournalHeaderSize) Remove();
  fd_ = UniqueFd(-1);
  offeredFd_ = UniqueFd(-1);
  length_ = 0;
  tailDirty_ = false;
  saveRecorded_ = false;
  queued_.clear();
  offered_ = JournalContent();
  keptPath_.clear();
  path_ = fileName.empty() ? std::string()
                           : OwnedJournalPath(fileName, ThisJournalOwner(), kKeptAsideRoom);
  systemPath_ = path_.empty() ? std::string() : cp932::ToSystemName(path_).value_or("");
  ownPath_ = path_;
  ownSystemPath_ = systemPath_;
  fallbackPattern_ = fileName.empty() ? std::string() : FallbackPattern(fileName);
  disabled_ = systemPath_.empty();
  identity_ = JournalIdentity();
  identity_.hash = packetHash;
  struct stat status {};
  const auto dataPath = cp932::ToSystemName(fileName);
  if (dataPath && stat(dataPath->c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    identity_.exists = true;
    identity_.size = static_cast<std::uint64_t>(status.st_size);
    identity_.seconds = status.st_mtim.tv_sec;
    identity_.nanoseconds = static_cast<std::uint32_t>(status.st_mtim.tv_nsec);
  }
}

void CrashJournal::Accepted(ChangeBatch batch) {
  if (!disabled_) queued_.push_back(std::move(batch));
}

void CrashJournal::Saving(std::string_view bytes) {
  if (!fd_.IsOpen()) return;
  try {
    Flush();
  } catch (const Failure&) {
    return;  // the journal lacks changes: it must not claim the save's result
  }
  // The next open tells from it which bytes the save wrote: a file that is those bytes holds
  // every change, and one that is not shows the save cut short or the file changed since.
  saveRecord_.clear();
  AppendSavedRecord(saveRecord_, SavedResultOf(bytes));
  saveRecorded_ = Append(saveRecord_);
}

void CrashJournal::Saved() {
  queued_.clear();
  if (!fd_.IsOpen()) return;
  if (!saveRecorded_ || length_ <= kJournalHeaderSize) {
    // One that does not name the save could be taken for a run that never saved.
    Remove();
    return;
  }
  // Kept, unlocked, until the next open finds its changes in the file; the save's record
  // written again says it finished.
  Append(saveRecord_);
  fd_ = UniqueFd(-1);
  length_ = 0;
}

void CrashJournal::Unchanged() {
  if (fd_.IsOpen() && length_ <= kJournalHeaderSize) Remove();
}

void CrashJournal::Remove() {
  files::Calls().Unlink(systemPath_.c_str());
  SyncFolder(systemPath_);
  fd_ = UniqueFd(-1);
  length_ = 0;
}

void CrashJournal::Own(UniqueFd& fd, std::size_t length) {
  fd_ = std::move(fd);
  length_ = length;
  tailDirty_ = false;
}

JournalFinding CrashJournal::Examine(const RecordStore& store) {
  offered_ = JournalContent();
  offeredFd_ = UniqueFd(-1);
  keptPath_.clear();
  since_ = Since::Unchanged;
  saved_ = false;
  finished_ = false;
  missing_ = 0;
  restoredMerge_.reset();
  if (disabled_ || fd_.IsOpen()) return JournalFinding::None;
  struct stat status {};
  const bool named = lstat(systemPath_.c_str(), &status) == 0;
  if (named && status.st_uid != geteuid()) {
    // Another user's file under the owner's name is moved aside where it can be...
    UniqueFd unopened(-1);
    keptPath_ = KeepAsideFile(unopened);
    if (keptPath_ != path_)
      return S_ISREG(status.st_mode) ? JournalFinding::NotOwned : JournalFinding::NotAFile;
    // ...and passed over without a word where it cannot (a neighbour's, in a folder with the
    // sticky bit): the owner's journal has another name then.
    keptPath_.clear();
    disabled_ = false;
    if (!TakeFallback(status)) return JournalFinding::None;
  } else if (!named && !TakeFallback(status) && !TakeEarlierForm(store.FileName(), status)) {
    return JournalFinding::None;
  }
  UniqueFd fd(-1);
  // Only a plain file of this user's is opened: a link is never followed, and a file someone
  // else put there is neither read nor written.
  if (!S_ISREG(status.st_mode) || status.st_uid != geteuid()) {
    keptPath_ = KeepAsideFile(fd);
    return S_ISREG(status.st_mode) ? JournalFinding::NotOwned : JournalFinding::NotAFile;
  }
  fd = UniqueFd(open(systemPath_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.IsOpen() && fstat(fd.Get(), &status) == 0 && S_ISREG(status.st_mode) &&
      status.st_uid == geteuid() && flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
    disabled_ = true;  // a running copy writes it
    return JournalFinding::Held;
  }
  std::string bytes;
  if (!fd.IsOpen() || !S_ISREG(status.st_mode) || status.st_uid != geteuid() ||
      !ReadAll(fd.Get(), bytes)) {
    keptPath_ = KeepAsideFile(fd);
    return JournalFinding::Unreadable;
  }
  RemoveLeftoverReplacement();
  if (HoldsNoRecord(bytes)) {
    // Cut short or never written while it was being created: nothing is lost with it.
    Own(fd, 0);
    Remove();
    return JournalFinding::None;
  }
  JournalIdentity identity;
  try {
    identity = ReadJournalIdentity(bytes);
  } catch (const Failure&) {
    keptPath_ = KeepAsideFile(fd);
    return JournalFinding::Unreadable;
  }
  const auto save = FinalSave(bytes);
  if (save && identity_.exists && save->size == identity_.size && save->hash == identity_.hash) {
    // The file is the one its run saved: it holds every change, and nothing is lost with it.
    Own(fd, 0);
    Remove();
    return JournalFinding::None;
  }
  const bool fits = SameContent(identity, identity_);
  if (!fits) since_ = identity_.exists ? Since::Changed : Since::Removed;
  saved_ = save.has_value();
  finished_ = saved_ && SaveFinished(bytes);
  try {
    offered_ = ReadJournal(
        bytes, store.Fields(),
        fits ? std::optional(static_cast<std::uint32_t>(store.EntryCount())) : std::nullopt);
  } catch (const Failure&) {
    keptPath_ = KeepAsideFile(fd);
    return fits ? JournalFinding::Unreadable : JournalFinding::Unfit;
  }
  if (saved_ && !fits) {
    // Its changes reached a file that has changed since (or the run ended in its save, and
    // another program changed the file): only what the file lacks of them is offered, never
    // what it already holds.
    const MergeCounts lacking =
        store.CountMerged(OwnChangesOf(offered_.batches), HeldChanges::MaySeeThem);
    missing_ = static_cast<std::size_t>(lacking.merged + lacking.notApplied);
    if (missing_ == 0) offered_.changes = 0;
  }
  if (offered_.changes == 0) {
    const bool damaged = offered_.damaged;
    offered_ = JournalContent();
    if (damaged) {
      keptPath_ = KeepAsideFile(fd);
      return JournalFinding::Unreadable;
    }
    Own(fd, 0);
    Remove();
    return JournalFinding::None;
  }
  offeredFd_ = std::move(fd);
  return JournalFinding::Offered;
}

void CrashJournal::Restore(RecordStore& store) {
  std::vector<ChangeBatch> made;
  if (since_ == Since::Unchanged) {
    for (const ChangeBatch& batch : offered_.batches)
      made.push_back(store.ApplyAccepted(batch));
  } else {
    ChangeBatch merged;
    restoredMerge_ = store.ApplyMerged(OwnChangesOf(offered_.batches), merged,
                                       saved_ ? HeldChanges::MaySeeThem : HeldChanges::Unknown);
    if (!merged.empty()) made.push_back(std::move(merged));
  }
  if (offered_.damaged) {
    // What follows the damage was not made again: the journal stays whole, aside, and this
    // run's own starts with the changes that were.
    keptPath_ = KeepAsideFile(offeredFd_);
    if (!disabled_) queued_ = std::move(made);
    offered_ = JournalContent();
    return;
  }
  if (since_ != Since::Unchanged || !offered_.keepsOpened) {
    offered_ = JournalContent();
    ReplaceOffered(std::move(made));
    return;
  }
  // A record cut short goes, so that the next one follows the last whole one.
  const std::size_t length = offered_.wholeLength;
  const bool trimmed = files::Calls().Truncate(offeredFd_.Get(), static_cast<off_t>(length)) == 0;
  Own(offeredFd_, length);
  tailDirty_ = !trimmed;
  offered_ = JournalContent();
}

void CrashJournal::ReplaceOffered(std::vector<ChangeBatch> made) {
  if (made.empty()) {
    // Nothing was left to make again: the file as it is holds all there is.
    Own(offeredFd_, 0);
    Remove();
    return;
  }
  // Until the rename, the offered journal stands whole: a crash before it offers the same
  // changes again, one after it offers those just made, for the file as it is now.
  const std::string replacement = ReplacementPath();
  UniqueFd fd(files::Calls().Open(replacement.c_str(),
                                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  bool replaced = fd.IsOpen() && flock(fd.Get(), LOCK_EX | LOCK_NB) == 0;
  if (replaced) {
    Own(fd, 0);
    queued_ = made;
    try {
      Flush();
      replaced = files::Calls().Rename(replacement.c_str(), systemPath_.c_str()) == 0;
    } catch (const Failure&) {
      replaced = false;
    }
    if (replaced) {
      SyncFolder(systemPath_);
      offeredFd_ = UniqueFd(-1);
      return;
    }
    files::Calls().Unlink(replacement.c_str());
    queued_.clear();
    fd_ = UniqueFd(-1);
    length_ = 0;
  }
  // The offered journal goes aside whole; this run's own starts with the changes made again.
  keptPath_ = KeepAsideFile(offeredFd_);
  if (!disabled_) queued_ = std::move(made);
}

void CrashJournal::RemoveLeftoverReplacement() const {
  // Only a plain file of this user's that no running copy writes and that begins as a journal
  // does: one a crash left before it took the journal's place.
  const std::string replacement = ReplacementPath();
  const UniqueFd fd(open(replacement.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (!fd.IsOpen() || fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_uid != geteuid() || flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
    return;
  }
  std::string head(kJournalHeaderSize, '\0');
  const ssize_t got = pread(fd.Get(), head.data(), head.size(), 0);
  if (got < 0) return;
  head.resize(static_cast<std::size_t>(got));
  if (!HoldsNoRecord(head)) {
    try {
      ReadJournalIdentity(head);
    } catch (const Failure&) {
      return;
    }
  }
  files::Calls().Unlink(replacement.c_str());
}

void CrashJournal::KeepAside() {
  keptPath_ = KeepAsideFile(offeredFd_);
  offered_ = JournalContent();
}

void CrashJournal::Leave() {
  offeredFd_ = UniqueFd(-1);
  offered_ = JournalContent();
  disabled_ = true;
}

std::string CrashJournal::KeepAsideFile(UniqueFd& fd) {
  for (int n = 1; n <= kMostKeptAside; ++n) {
    std::string kept = path_ + ".kept-" + std::to_string(n);
    if (files::RenameWithoutReplacing("", path_, kept)) {
      fd = UniqueFd(-1);
      SyncFolder(systemPath_);
      return kept;
    }
    struct stat status {};
    const auto keptSystem = cp932::ToSystemName(kept);
    if (!keptSystem || lstat(keptSystem->c_str(), &status) != 0) break;
  }
  // It cannot be moved: it stays where it is, and this run keeps no journal under its name.
  fd = UniqueFd(-1);
  disabled_ = true;
  return path_;
}

bool CrashJournal::TakeEarlierForm(std::string_view dataPath, struct stat& status) {
  const std::string path = EarlierJournalPath(dataPath, kKeptAsideRoom);
  const auto systemPath = cp932::ToSystemName(path);
  // It names no owner: only a plain file of this user's is taken for this user's; anything
  // else there may be another user's, and stays as it is.
  if (!systemPath || lstat(systemPath->c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_uid != geteuid()) {
    return false;
  }
  path_ = path;
  systemPath_ = *systemPath;
  return true;
}

bool CrashJournal::TakeFallback(struct stat& status) {
  const std::optional<std::string> fallback = FallbackJournal(fallbackPattern_);
  const std::optional<std::string> systemPath =
      fallback ? cp932::ToSystemName(*fallback) : std::nullopt;
  if (!systemPath || lstat(systemPath->c_str(), &status) != 0) return false;
  path_ = *fallback;
  systemPath_ = *systemPath;
  return true;
}

bool CrashJournal::CreateFallback(UniqueFd& fd) {
  const std::optional<std::string> pattern = cp932::ToSystemName(fallbackPattern_);
  if (!pattern || pattern->size() < std::string_view(".journal").size() + kFallbackRandomPart)
    return false;
  const std::size_t random =
      pattern->size() - std::string_view(".journal").size() - kFallbackRandomPart;
  constexpr std::string_view kLetters =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::random_device source;
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  for (int attempt = 0; attempt < kFallbackAttempts; ++attempt) {
    std::string candidate = *pattern;
    for (std::size_t i = 0; i < kFallbackRandomPart; ++i)
      candidate[random + i] = kLetters[pick(source)];
    fd = UniqueFd(files::Calls().Open(candidate.c_str(),
                                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.IsOpen()) {
      path_ = cp932::FromSystemName(candidate);
      systemPath_ = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool CrashJournal::Create() {
  // A journal this run makes is always under a name of its owner's.
  path_ = ownPath_;
  systemPath_ = ownSystemPath_;
  UniqueFd fd(files::Calls().Open(systemPath_.c_str(),
                                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.IsOpen() && errno == EEXIST) {
    // Another user's file that stays there (a folder with the sticky bit lets nobody else move
    // it) leaves the owner a fallback name; the owner's own file there belongs to another copy
    // or another run.
    struct stat status {};
    if (lstat(systemPath_.c_str(), &status) != 0 || status.st_uid == geteuid() ||
        !CreateFallback(fd)) {
      disabled_ = true;
      return false;
    }
  }
  if (!fd.IsOpen()) FailWrite();
  if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
    disabled_ = true;
    return false;
  }
  Own(fd, 0);
  return true;
}

bool CrashJournal::Start() {
  if (fd_.IsOpen()) return true;
  if (disabled_) return false;
  try {
    if (!Create()) return false;
    const std::string header = JournalHeader(identity_);
    if (!Append(header)) FailWrite();
    SyncFolder(systemPath_);
    Flush();
    return true;
  } catch (const Failure&) {
    if (fd_.IsOpen()) {
      files::Calls().Unlink(systemPath_.c_str());
      fd_ = UniqueFd(-1);
    }
    length_ = 0;
    queued_.clear();
    disabled_ = true;
    return false;
  }
}

void CrashJournal::FailWrite() const {
  throw Failure(FormatText(Cp932("ファイル %s を作成できません"), {path_}));
}

bool CrashJournal::Append(std::string_view bytes) {
  if (tailDirty_) {
    if (files::Calls().Truncate(fd_.Get(), static_cast<off_t>(length_)) != 0) return false;
    tailDirty_ = false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = write_(fd_.Get(), bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(length_ + done));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    done += static_cast<std::size_t>(count);
  }
  if (done < bytes.size() || files::Calls().SyncData(fd_.Get()) != 0) {
    tailDirty_ = files::Calls().Truncate(fd_.Get(), static_cast<off_t>(length_)) != 0;
    return false;
  }
  length_ += bytes.size();
  return true;
}

void CrashJournal::Flush() {
  if (queued_.empty()) return;
  if (!fd_.IsOpen() && !Create()) {
    queued_.clear();
    return;
  }
  const bool created = length_ == 0;
  std::string bytes = created ? JournalHeader(identity_) : std::string();
  for (const ChangeBatch& batch : queued_)
    AppendJournalRecord(bytes, batch);
  if (!Append(bytes)) FailWrite();
  saveRecorded_ = false;
  if (created) SyncFolder(systemPath_);
  queued_.clear();
}
