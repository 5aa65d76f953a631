#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ByteBuffer.h"
#include "platform/HeldDataFile.h"
#include "storage/CatchLogMerge.h"
#include "storage/EntryLayout.h"
#include "storage/StoreJournal.h"
#include "storage/Structure.h"
#include "storage/TableContent.h"

enum class StoreState { Closed, Browsing, Editing, Inserting };

// The catch log while the program runs: an in-memory table of entries with a current entry,
// at most one pending entry, a change log and an unsaved-change counter. It reads its whole
// data file at Open and writes it back whole at Close, and only when something was posted
// since it was opened. Every text (names, paths, values, messages) is CP932; failures are
// thrown as Failure, those the store raises itself as "<name>: <message>".
class RecordStore {
 public:
  // The store is built already open on `definition`, a packet in binary packet form or XML.
  RecordStore(std::string name, std::string definition);
  // Closes the store, and so saves it, but never throws: call Close() first to see a failure.
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  void SetFileName(std::string path);
  const std::string& FileName() const { return fileName_; }
  const std::string& Name() const { return name_; }

  void Open();
  void Close();
  void Append();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  void AcceptAllChanges();
  int ChangeLogCount() const;
  std::string GetFieldText(std::string_view field) const;
  void SetFieldText(std::string_view field, std::string_view text);
  int EntryCount() const;
  // 1-based; 0 when there is no current entry; while inserting, the pending entry's place.
  int CurrentPosition() const;
  void MoveCurrent(int distance);

  // The bytes of the last save that failed to reach the file, in the form it would have had,
  // kept so that the shell can rescue them; nullopt when no save has failed.
  const std::optional<ByteBuffer>& UnsavedPacket() const { return unsavedPacket_; }
  // Set when the last save found the data file changed by another program and merged this
  // run's changes into it; nullopt otherwise.
  const std::optional<MergeCounts>& LastMerge() const { return lastMerge_; }

  // What the grid shows.
  StoreState State() const { return state_; }
  // The structure; empty while the store is closed.
  const std::vector<Field>& Fields() const { return content_.fields; }
  // The entries in store order, and a pending appended entry after them.
  int RowCount() const;
  // 0-based row of the current entry (the pending one while inserting); -1 when there is none.
  int CurrentRow() const;
  // Text of field `field` of row `row`, the pending entry shown in its place; nullopt when the
  // value is absent.
  std::optional<std::string> RowFieldText(int row, std::size_t field) const;
  // The stored bytes of field `field` of row `row` without a copy (for a string or memo field,
  // the text RowFieldText gives); nullopt when the value is absent. Valid until the store
  // changes.
  std::optional<std::string_view> RowFieldBytes(int row, std::size_t field) const {
    return RowValue(row, field);
  }
  // The day number of date field `field` of row `row`, as RowFieldText reads it; nullopt when
  // the value is absent, not a date of years 1 to 9999, or the field holds no dates.
  std::optional<int> RowDayNumber(int row, std::size_t field) const;
  // Counts the changes of the entries (open, close, post, cancel, delete), so that what is
  // worked out from them can tell whether it is still true; moves of the current entry and
  // typing into the pending entry leave it.
  std::uint64_t Revision() const { return revision_; }
  // Told after every change of the store's content, state or current entry.
  void SetObserver(std::function<void()> observer) { observer_ = std::move(observer); }
  // Tells `journal` of every open, every batch of accepted changes and every save; nullptr
  // for none.
  void SetJournal(StoreJournal* journal) { journal_ = journal; }
  // Makes an earlier run's accepted changes again, in order, and accepts them as that run
  // did; the journal is not told of them again. Fails, having made none of the batch's
  // changes, when a place or a value does not fit the content. Gives the changes as this
  // run's journal keeps them (none without a journal).
  ChangeBatch ApplyAccepted(const ChangeBatch& batch);
  // Makes an earlier run's changes on the content as it is now, the way the save merges this
  // run's into a file another program changed, and accepts them; the journal is not told of
  // them. `recorded` becomes the changes as this run's journal keeps them.
  MergeCounts ApplyMerged(const OwnChanges& own, ChangeBatch& recorded,
                          HeldChanges held = HeldChanges::Unknown);
  // What ApplyMerged would count, with nothing changed.
  MergeCounts CountMerged(const OwnChanges& own, HeldChanges held) const;

 private:
  struct PendingEntry {
    EntryValues values;
    std::vector<bool> objectWritten;  // a large object written with a value: never the old one
    bool modified = false;
  };

  [[noreturn]] void FailNamed(std::string_view message) const;
  void RequireOpen() const;
  std::size_t FindField(std::string_view name) const;
  void BrowseCheck();
  void StartPending(bool copyCurrent);
  void PostPending();
  void DropPending();
  // Writes the data file; with `expected`, only while the path still names that file, else
  // false with nothing written.
  bool Save(const TableContent& content, int heldFd, const files::FileStamp* expected);
  // The save of Close: as it is when the file is still the one opened, else a merge.
  void SaveOrMerge(const TableContent& content);
  // False when the file merged into was replaced before the merge could take its place.
  bool Merge(const TableContent& content, files::CurrentFile current);
  // Keeps this run's whole catch log for the rescue and fails with `why` (CP932 once
  // converted, with %s for the file name).
  [[noreturn]] void FailUnmerged(const TableContent& content, const char* why);
  // Starts keeping where each entry came from, before the first change of the run.
  void TrackOrigins();
  OwnChanges CollectOwnChanges(const TableContent& content) const;
  void Notify() const;
  // The stored value of field `field` of row `row`, the pending entry's in its place.
  std::optional<std::string_view> RowValue(int row, std::size_t field) const;
  // The values of every entry, in store order.
  std::vector<EntryValues> EntryValuesInOrder() const;
  // Keeps the change just made for the journal, with the pending entry's values.
  void Record(ChangeKind kind, int position, std::uint32_t origin);

  std::string name_;
  std::string fileName_;
  std::optional<ByteBuffer> fallback_;
  StoreState state_ = StoreState::Closed;
  TableContent content_;
  std::optional<EntryLayout> layout_;
  int current_ = -1;  // index into content_.order
  PendingEntry pending_;
  int unsavedChanges_ = 0;
  std::optional<ByteBuffer> unsavedPacket_;
  std::function<void()> observer_;
  std::uint64_t revision_ = 0;
  StoreJournal* journal_ = nullptr;
  ChangeBatch unaccepted_;  // made since the last AcceptAllChanges, kept only for a journal
  // Held from Open to Close, so that no other running copy opens the same data file.
  files::HeldDataFile held_;
  // Once anything has changed: the versions in store order at open, and for each entry in
  // store order the version it had at open (kNoVersion for one added since).
  bool tracking_ = false;
  std::vector<std::uint32_t> openedOrder_;
  std::vector<std::uint32_t> origins_;
  std::optional<MergeCounts> lastMerge_;
  std::uint64_t openedHash_ = 0;  // ContentHash of the packet the content was read from
};

// The catch log's stored empty structure in binary packet form (203 bytes, no rows).
std::string StoredEmptyStructure();
