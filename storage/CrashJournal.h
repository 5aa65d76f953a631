#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileCalls.h"
#include "platform/PosixFile.h"
#include "storage/JournalFormat.h"
#include "storage/RecordStore.h"
#include "storage/StoreJournal.h"

// The CP932 path of the journal of the data file `dataPath` names: this user's and computer's
// (under its fallback name where another user has taken its own), or the earlier form that
// named no owner where only that stands.
std::string CrashJournalPath(std::string_view dataPath);

// Writes bytes into the journal at an offset, as pwrite does; tests put a failing or a
// crashing one in its place.
using JournalWriteCall = ssize_t (*)(int fd, const void* bytes, std::size_t count, off_t offset);

enum class JournalFinding {
  None,        // no journal waits for this data file (one whose changes the file already
               // holds, or that holds none, was removed)
  Held,        // another running copy holds the journal: it is not offered, and this run
               // keeps none
  Offered,     // a journal waits: Restore it, KeepAside or Leave it
  Unfit,       // a journal whose changes do not fit the file's structure was kept aside
  Unreadable,  // a journal that cannot be read was found and kept aside
  NotOwned,    // a file of another user was found under the journal's name and kept aside
  NotAFile,    // a link or another kind of file was found there and kept aside, unopened
};

// The crash journal of one data file: a hidden file in the data file's folder, named after it
// and its owner, that holds every batch of changes the record store accepted since the
// file was opened, so that a run ended by a crash, a power cut or a kill loses nothing that
// was accepted. It is created when the file is opened (exclusively, never through a link),
// flushed to disk after each change, and locked for the life of the run (an exclusive flock, so
// another copy never takes it). Once the store has saved the data file it ends with a record of
// that save and stays: the next open removes it when the file is the one saved or holds all of
// its changes, and offers back what the file lacks (a sync engine may have put another
// computer's version in its place, or lost this one). A run that changes nothing leaves none.
class CrashJournal final : public StoreJournal {
 public:
  CrashJournal() = default;
  CrashJournal(const CrashJournal&) = delete;
  CrashJournal& operator=(const CrashJournal&) = delete;
  // A journal that holds changes stays for the next run; an empty one goes.
  ~CrashJournal();

  void Opened(std::string_view fileName, std::uint64_t packetHash) override;
  void Accepted(ChangeBatch batch) override;
  void Saving(std::string_view bytes) override;
  // The journal, with the record of the save at its end, stays until the next open finds its
  // changes in the file: a sync engine may yet lose them.
  void Saved() override;
  // A journal that holds no change goes.
  void Unchanged() override;

  // Looks for the journal of the data file the store has just opened.
  JournalFinding Examine(const RecordStore& store);
  // The number of changes an offered journal holds: its whole records', up to any damage; for
  // one whose changes reached a saved file that changed since, those the file now lacks.
  std::size_t OfferedChanges() const {
    return saved_ && since_ != Since::Unchanged ? missing_ : offered_.changes;
  }
  // Whether the offered journal's run saved its changes and the file no longer holds all of
  // them, as after a sync engine put another computer's version in its place or lost this
  // one. (Of a journal whose run ended while it was saving, as of one saved, a restore onto a
  // file changed since makes only what the file lacks.)
  bool OfferedSaved() const { return finished_; }
  // Whether the offered journal is damaged after its whole records.
  bool OfferedDamaged() const { return offered_.damaged; }
  // What became of the data file since the offered journal's run opened it.
  enum class Since { Unchanged, Changed, Removed };
  Since OfferedSince() const { return since_; }
  // Makes the offered journal's changes again on the store: as they were made when the file
  // is the one they were made on, otherwise the way the save merges into a file another
  // program changed (a removed file counts as an empty one). The journal then goes on as this
  // run's, rewritten for the file as it is now when it was merged or of the earlier form; a
  // damaged one is kept aside whole, and this run's journal starts with the changes made again.
  void Restore(RecordStore& store);
  // After a Restore that merged: how many changes were made as they were and how many not.
  const std::optional<MergeCounts>& RestoredMerge() const { return restoredMerge_; }
  // Moves the offered journal aside under a hidden name of its own, never to be offered again
  // nor removed; this run starts a journal of its own.
  void KeepAside();
  // Leaves the offered journal where it is, to be offered again at the next open; this run
  // keeps none.
  void Leave();
  // Makes this run's journal ready, unless it has one; false when it can keep none (the
  // journal's name is taken or cannot be created), which stays so for the run.
  bool Start();
  // The journal's path, and where a journal kept aside now is (CP932).
  const std::string& Path() const { return path_; }
  const std::string& KeptPath() const { return keptPath_; }

  // Writes the batches accepted since the last call at the journal's end and flushes them to
  // disk. A failure ("ファイル %s を作成できません" with the journal's path) leaves the
  // journal as it was; the batches then wait for the next call, so none is ever skipped.
  void Flush();

  void UseWriteCall(JournalWriteCall call) { write_ = call; }

 private:
  // Opens a new journal exclusively; false when the name is taken, a failure when the file
  // cannot be made.
  bool Create();
  // Makes a journal under a fallback name of the owner's, exclusively.
  bool CreateFallback(files::posix::UniqueFd& fd);
  // Takes the owner's journal under a fallback name, when there is one, as the journal.
  bool TakeFallback(struct stat& status);
  // Looks at the journal of the earlier form, which named no owner, when this run's owner has
  // none: true, with its status and its name as the journal's, when it is this user's file.
  bool TakeEarlierForm(std::string_view dataPath, struct stat& status);
  void Own(files::posix::UniqueFd& fd, std::size_t length);
  void Remove();
  // Writes `bytes` at the journal's end and flushes them; false, with the end as it was,
  // when that fails.
  bool Append(std::string_view bytes);
  [[noreturn]] void FailWrite() const;
  std::string KeepAsideFile(files::posix::UniqueFd& fd);
  // Puts a journal of the changes made again, for the file as it is now, in the offered one's
  // place in one step; the offered one is kept aside when that cannot be done.
  void ReplaceOffered(std::vector<ChangeBatch> made);
  // The name the replacing journal is written under before it takes the journal's place.
  std::string ReplacementPath() const { return systemPath_ + ".new"; }
  void RemoveLeftoverReplacement() const;

  std::string path_;        // CP932
  std::string systemPath_;  // UTF-8; empty when the journal cannot be named
  std::string ownPath_;     // this run's owner's journal (CP932), and its UTF-8 form
  std::string ownSystemPath_;
  std::string fallbackPattern_;  // the owner's fallback names (CP932), X's for the random part
  JournalIdentity identity_;
  files::posix::UniqueFd fd_{-1};  // the journal this run writes, locked
  std::size_t length_ = 0;         // its whole bytes, the header included
  bool tailDirty_ = false;         // a failed write may have left bytes after them
  bool disabled_ = false;          // the name belongs to another copy or another run
  bool saveRecorded_ = false;      // the last record names the bytes a save is writing
  std::string saveRecord_;         // that record
  std::vector<ChangeBatch> queued_;
  files::posix::UniqueFd offeredFd_{-1};
  JournalContent offered_;
  Since since_ = Since::Unchanged;
  bool saved_ = false;       // the offered journal ends with a save record
  bool finished_ = false;    // that save finished
  std::size_t missing_ = 0;  // its changes the file lacks, when it was saved and changed since
  std::optional<MergeCounts> restoredMerge_;
  std::string keptPath_;
  JournalWriteCall write_ = files::WriteAt;
};
