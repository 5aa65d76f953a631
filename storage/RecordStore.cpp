#include "storage/RecordStore.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "platform/MemoryShortage.h"
#include "platform/MessageText.h"
#include "storage/BinaryPacket.h"
#include "storage/ContentHash.h"
#include "storage/LeftoverSave.h"
#include "storage/ValueText.h"
#include "storage/XmlPacket.h"

namespace {

constexpr const char* kUnreadableNow =
    "データファイル %s はほかのプログラムによって読めない内容に変えられていたため, "
    "上書きしませんでした";

// How often a save merges into a file that another program keeps replacing before it gives up
// and leaves the rescue to the shell.
constexpr int kMergeRounds = 5;

// The save's form follows the file name: XML when its extension is ".xml" in any letter case.
bool SavesAsXml(std::string_view path) {
  const auto dot = path.rfind('.');
  const auto slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return false;
  return cp932::ToLower(path.substr(dot)) == ".xml";
}

// A stoppable reading gives up once the run is asked to end: an open, never a save's merge.
TableContent ReadPacket(std::string_view packet, bool stoppable = false) {
  return IsBinaryPacket(packet) ? ReadBinaryPacket(packet) : ReadXmlPacket(packet, stoppable);
}

// A version accepted for good: gone when it was deleted or replaced, otherwise unchanged.
void Finalize(StoredVersion& version) {
  version.state = (version.state & (kRowReplaced | kRowDeleted)) ? kRowDiscarded : 0;
}

}  // namespace

RecordStore::RecordStore(std::string name, std::string definition)
    : name_(std::move(name)), fallback_(ByteBuffer(definition)) {
  Open();
}

RecordStore::~RecordStore() {
  try {
    Close();
  } catch (...) {
    // Nobody is left to tell; the shell calls Close() itself to report a failed save.
  }
}

void RecordStore::SetFileName(std::string path) {
  fileName_ = std::move(path);
}

void RecordStore::FailNamed(std::string_view message) const {
  throw Failure(FormatText(Cp932("%s: %s"), {name_, message}));
}

void RecordStore::RequireOpen() const {
  if (state_ == StoreState::Closed) {
    FailNamed(Cp932("データセットは閉じているため, この操作は実行できません"));
  }
}

std::size_t RecordStore::FindField(std::string_view name) const {
  const auto& fields = content_.fields;
  for (std::size_t f = 0; f < fields.size(); ++f) {
    if (cp932::SameText(fields[f].name, name)) return f;
  }
  FailNamed(FormatText(Cp932("項目 '%s' が見つかりません"), {name}));
}

void RecordStore::Notify() {
  if (heldNotices_ > 0) {
    noticeDue_ = true;
    return;
  }
  if (observer_) observer_();
}

RecordStore::NoticeBatch::~NoticeBatch() {
  if (--store_.heldNotices_ > 0 || !std::exchange(store_.noticeDue_, false)) return;
  if (store_.observer_) store_.observer_();
}

void RecordStore::Open() {
  if (state_ != StoreState::Closed) return;
  // A failed open holds nothing.
  struct ReleaseUnlessOpened {
    RecordStore& store;
    ~ReleaseUnlessOpened() {
      if (store.state_ == StoreState::Closed) store.held_.Release();
    }
  } release{*this};
  std::optional<std::uint64_t> readHash;
  if (!fileName_.empty()) {
    held_.Hold(fileName_);
    // No running copy saves this catch log now: what a save left behind is a crash's.
    if (held_.IsHeld()) files::RemoveLeftoverSaves(fileName_, LeftoverChecksFor(fileName_));
    // Hashed part by part as it is read, while each part is still in the cache.
    ContentHasher hasher;
    ByteBuffer bytes = ReportingMemoryShortage(
        [&] { return held_.Read([&](std::string_view part) { hasher.Add(part); }); });
    if (!bytes.Empty()) {
      fallback_ = std::move(bytes);
      readHash = hasher.Digest();
    }
  }
  if (!fallback_) FailNamed(Cp932("データプロバイダ/パケットがありません"));
  openedHash_ = readHash ? *readHash : ContentHash(fallback_->View());
  if (journal_) journal_->Opened(fileName_, openedHash_);
  tracking_ = false;
  openedOrder_.clear();
  origins_.clear();
  lastMerge_.reset();
  content_ = ReportingMemoryShortage([&] { return ReadPacket(fallback_->View(), true); });
  layout_.emplace(content_.fields);
  state_ = StoreState::Browsing;
  current_ = content_.order.empty() ? -1 : 0;
  unsavedChanges_ = 0;
  fallback_.reset();
  ++revision_;
  Notify();
}

void RecordStore::Close() {
  if (state_ == StoreState::Closed) return;
  state_ = StoreState::Closed;
  DropPending();
  unaccepted_.clear();
  const int unsaved = unsavedChanges_;
  unsavedChanges_ = 0;
  TableContent content = std::move(content_);
  content_ = TableContent();
  layout_.reset();
  current_ = -1;
  ++revision_;
  Notify();
  if (fileName_.empty()) {
    if (auto packet = WriteBinaryPacket(content)) fallback_ = std::move(*packet);
  } else if (unsaved != 0) {
    SaveOrMerge(content);
    if (journal_) journal_->Saved();
  } else if (journal_) {
    journal_->Unchanged();
  }
  held_.Release();
  tracking_ = false;
  openedOrder_.clear();
  origins_.clear();
}

void RecordStore::SaveOrMerge(const TableContent& content) {
  struct ReleaseAtEnd {
    files::HeldDataFile& held;
    ~ReleaseAtEnd() { held.Release(); }
  } release{held_};
  // A link someone put at the path may lead anywhere: nothing is written through it.
  if (held_.LinkPutInPlace()) {
    FailUnmerged(content,
                 "データファイル %s はほかのプログラムによってリンクに置き換えられて"
                 "いたため, 上書きしませんでした");
  }
  // What stood there from the open still stands there: the save fails as any file that
  // cannot be made does.
  if (held_.SameNonFileAsHeld()) {
    Save(content, -1, nullptr);
    return;
  }
  // Each round makes sure the file it read is still the one at the path when the new one
  // takes its place; a file replaced meanwhile is read and merged into again.
  for (int round = 0; round < kMergeRounds; ++round) {
    if (held_.Unchanged()) {
      if (Save(content, held_.Fd(), &held_.Opened())) return;
      continue;
    }
    files::CurrentFile current = held_.ReadCurrent();
    // Another file put in its place with the very bytes this run read (a sync tool's copy of
    // it), or the same bytes as at open though the file's time changed (a backup or a sync
    // tool that rewrote it unchanged): nothing to merge.
    const bool read = current.kind == files::CurrentFile::Kind::Read;
    if ((read && current.other.IsOpen() && held_.HoldsAsRead(current.bytes.View())) ||
        (read && !current.bytes.Empty() && ContentHash(current.bytes.View()) == openedHash_)) {
      if (Save(content, current.other.IsOpen() ? current.other.Get() : held_.Fd(),
               &current.stamp)) {
        return;
      }
      continue;
    }
    if (Merge(content, std::move(current))) return;
  }
  FailUnmerged(content,
               "データファイル %s はほかのプログラムによって変更され続けていたため, "
               "上書きしませんでした");
}

bool RecordStore::Merge(const TableContent& content, files::CurrentFile current) {
  std::optional<TableContent> theirs;
  if (current.kind == files::CurrentFile::Kind::Missing ||
      (current.kind == files::CurrentFile::Kind::Read && current.bytes.Empty())) {
    // Removed or emptied since it was opened: what this run changed is made on an empty
    // catch log, as an open would have found it.
    theirs.emplace();
    theirs->fields = content.fields;
    theirs->parameters = content.parameters;
  } else if (current.kind == files::CurrentFile::Kind::Read) {
    try {
      theirs = ReportingMemoryShortage([&] { return ReadPacket(current.bytes.View()); });
    } catch (const Failure&) {
      FailUnmerged(content, kUnreadableNow);
    }
  } else {
    FailUnmerged(content, kUnreadableNow);
  }
  MergeCounts counts;
  const OwnChanges own = CollectOwnChanges(content);
  std::optional<TableContent> merged = MergeOwnChanges(*theirs, content.fields, own, counts);
  if (!merged) FailUnmerged(content, kUnreadableNow);
  try {
    if (!Save(*merged, current.other.IsOpen() ? current.other.Get() : held_.Fd(), &current.stamp)) {
      return false;
    }
  } catch (const Failure&) {
    // With no file left to merge into, the rescue keeps the whole catch log of this run.
    if (current.kind != files::CurrentFile::Kind::Read || current.bytes.Empty()) {
      auto packet = SavesAsXml(fileName_) ? WriteXmlPacket(content) : WriteBinaryPacket(content);
      if (packet) unsavedPacket_ = std::move(*packet);
    }
    throw;
  }
  lastMerge_ = counts;
  return true;
}

void RecordStore::FailUnmerged(const TableContent& content, const char* why) {
  // Nothing is overwritten: the whole catch log of this run is kept for the rescue.
  auto packet = ReportingMemoryShortage(
      [&] { return SavesAsXml(fileName_) ? WriteXmlPacket(content) : WriteBinaryPacket(content); });
  if (packet) unsavedPacket_ = std::move(*packet);
  throw Failure(FormatText(Cp932(why), {fileName_}));
}

void RecordStore::TrackOrigins() {
  if (tracking_) return;
  tracking_ = true;
  openedOrder_.assign(content_.order.begin(), content_.order.end());
  origins_ = openedOrder_;
}

OwnChanges RecordStore::CollectOwnChanges(const TableContent& content) const {
  OwnChanges own;
  if (!tracking_) return own;
  const EntryLayout layout(content.fields);
  std::unordered_map<std::uint32_t, std::uint32_t> now;  // version at open -> version now
  for (std::size_t i = 0; i < origins_.size(); ++i) {
    if (origins_[i] == kNoVersion) {
      own.added.push_back(layout.Decode(content.versions[content.order[i]].entry));
    } else {
      now.emplace(origins_[i], content.order[i]);
    }
  }
  for (const std::uint32_t opened : openedOrder_) {
    const auto found = now.find(opened);
    if (found != now.end() && found->second == opened) continue;
    OwnChanges::Changed change{layout.Decode(content.versions[opened].entry), std::nullopt};
    if (found != now.end()) {
      change.now = layout.Decode(content.versions[found->second].entry);
      if (*change.now == change.opened) continue;
    }
    own.changed.push_back(std::move(change));
  }
  return own;
}

bool RecordStore::Save(const TableContent& content, int heldFd, const files::FileStamp* expected) {
  auto packet = ReportingMemoryShortage(
      [&] { return SavesAsXml(fileName_) ? WriteXmlPacket(content) : WriteBinaryPacket(content); });
  if (!packet) throw Failure(FormatText(Cp932("ファイル %s を作成できません"), {fileName_}));
  if (journal_) journal_->Saving(packet->View());
  try {
    if (expected) {
      if (!files::ReplaceWholeFile(fileName_, packet->View(), *expected, heldFd, held_.Fd())) {
        return false;
      }
    } else {
      files::WriteWholeFile(fileName_, packet->View(), heldFd);
    }
  } catch (const Failure&) {
    unsavedPacket_ = std::move(*packet);
    throw;
  }
  fallback_ = std::move(*packet);
  return true;
}

void RecordStore::Record(ChangeKind kind, int position, std::uint32_t origin) {
  if (!journal_) return;
  StoreChange change{.kind = kind, .position = static_cast<std::uint32_t>(position)};
  if (kind != ChangeKind::Deletion) change.values = pending_.values;
  if (kind == ChangeKind::Modification) change.written = pending_.objectWritten;
  // What the entry was when the file was opened, so that a restore onto a file changed since
  // finds it as the save's merge does.
  if (origin != kNoVersion) change.opened = layout_->Decode(content_.versions[origin].entry);
  unaccepted_.push_back(std::move(change));
}

void RecordStore::StartPending(bool copyCurrent) {
  const std::size_t n = content_.fields.size();
  pending_.values = copyCurrent ? layout_->Decode(content_.versions[content_.order[current_]].entry)
                                : EntryValues(n);
  pending_.objectWritten.assign(n, false);
  pending_.modified = false;
}

void RecordStore::DropPending() {
  pending_ = PendingEntry();
}

void RecordStore::BrowseCheck() {
  if (state_ != StoreState::Editing && state_ != StoreState::Inserting) return;
  if (pending_.modified) {
    PostPending();
  } else {
    Cancel();
  }
}

void RecordStore::PostPending() {
  ++revision_;
  auto& order = content_.order;
  if (state_ == StoreState::Inserting) {
    TrackOrigins();
    const auto v = content_.Store(layout_->Encode(pending_.values, {}), kRowInserted);
    order.push_back(v);
    origins_.push_back(kNoVersion);
    content_.changes.push_back({ChangeKind::Insert, v, kNoVersion});
    ++unsavedChanges_;
    current_ = static_cast<int>(order.size()) - 1;
    Record(ChangeKind::Insert, current_, kNoVersion);
  } else {
    const auto previous = order[current_];
    const EntryValues old = layout_->Decode(content_.versions[previous].entry);
    std::vector<bool> shared(old.size());
    bool changed = false;
    for (std::size_t f = 0; f < old.size(); ++f) {
      // A large object written with text is a new value, even when the text is the same.
      changed |= pending_.objectWritten[f] || pending_.values[f] != old[f];
      shared[f] = IsLargeObject(content_.fields[f].kind) && !pending_.objectWritten[f] &&
                  pending_.values[f].has_value();
    }
    if (changed) {
      TrackOrigins();
      auto& oldState = content_.versions[previous].state;
      const auto state = static_cast<std::uint8_t>((oldState & kRowInserted) | kRowModified);
      const auto v = content_.Store(layout_->Encode(pending_.values, shared), state);
      content_.versions[previous].state |= kRowReplaced;
      order[current_] = v;
      content_.changes.push_back({ChangeKind::Modification, v, previous});
      ++unsavedChanges_;
      Record(ChangeKind::Modification, current_, origins_[current_]);
    }
  }
  state_ = StoreState::Browsing;
  DropPending();
}

void RecordStore::Append() {
  RequireOpen();
  BrowseCheck();
  StartPending(false);
  state_ = StoreState::Inserting;
  Notify();
}

void RecordStore::Edit() {
  if (state_ == StoreState::Editing || state_ == StoreState::Inserting) return;
  RequireOpen();
  const bool empty = content_.order.empty();
  StartPending(!empty);
  state_ = empty ? StoreState::Inserting : StoreState::Editing;
  Notify();
}

void RecordStore::Post() {
  if (state_ != StoreState::Editing && state_ != StoreState::Inserting) {
    FailNamed(Cp932("データセットが編集または挿入モードではありません"));
  }
  PostPending();
  Notify();
}

void RecordStore::Cancel() {
  if (state_ == StoreState::Inserting) {
    current_ = static_cast<int>(content_.order.size()) - 1;
  } else if (state_ != StoreState::Editing) {
    return;
  }
  state_ = StoreState::Browsing;
  DropPending();
  ++revision_;
  Notify();
}

void RecordStore::Delete() {
  RequireOpen();
  if (state_ == StoreState::Inserting) {
    Cancel();
    return;
  }
  auto& order = content_.order;
  if (order.empty()) FailNamed(Cp932("空のデータセットには, この操作は実行できません"));
  state_ = StoreState::Browsing;
  DropPending();
  TrackOrigins();
  const auto v = order[current_];
  content_.versions[v].state |= kRowDeleted;
  const std::uint32_t origin = origins_[current_];
  order.erase(order.begin() + current_);
  origins_.erase(origins_.begin() + current_);
  content_.changes.push_back({ChangeKind::Deletion, v, kNoVersion});
  ++unsavedChanges_;
  Record(ChangeKind::Deletion, current_, origin);
  current_ = std::min(current_, static_cast<int>(order.size()) - 1);
  ++revision_;
  Notify();
}

void RecordStore::AcceptAllChanges() {
  RequireOpen();
  BrowseCheck();
  for (const auto& change : content_.changes) {
    Finalize(content_.versions[change.version]);
    if (change.replaced != kNoVersion) Finalize(content_.versions[change.replaced]);
  }
  content_.changes.clear();
  if (journal_ && !unaccepted_.empty()) journal_->Accepted(std::exchange(unaccepted_, {}));
  Notify();
}

int RecordStore::ChangeLogCount() const {
  return static_cast<int>(content_.changes.size());
}

std::string RecordStore::GetFieldText(std::string_view field) const {
  const std::size_t f = FindField(field);
  std::optional<std::string_view> value;
  if (state_ == StoreState::Editing || state_ == StoreState::Inserting) {
    if (pending_.values[f]) value = *pending_.values[f];
  } else if (current_ >= 0) {
    value = layout_->Value(content_.versions[content_.order[current_]].entry, f);
  }
  return value ? FieldText(content_.fields[f], *value) : std::string();
}

void RecordStore::SetFieldText(std::string_view field, std::string_view text) {
  const std::size_t f = FindField(field);
  if (state_ != StoreState::Editing && state_ != StoreState::Inserting) {
    FailNamed(Cp932("データセットが編集または挿入モードではありません"));
  }
  auto value = ValueFromFieldText(content_.fields[f], text);
  pending_.objectWritten[f] = IsLargeObject(content_.fields[f].kind) && value.has_value();
  pending_.values[f] = std::move(value);
  pending_.modified = true;
  Notify();
}

int RecordStore::EntryCount() const {
  return static_cast<int>(content_.order.size());
}

int RecordStore::CurrentPosition() const {
  return CurrentRow() + 1;
}

int RecordStore::CurrentRow() const {
  return state_ == StoreState::Inserting ? static_cast<int>(content_.order.size()) : current_;
}

int RecordStore::RowCount() const {
  return EntryCount() + (state_ == StoreState::Inserting ? 1 : 0);
}

void RecordStore::MoveCurrent(int distance) {
  RequireOpen();
  BrowseCheck();
  const int count = EntryCount();
  if (count == 0) return;
  current_ = std::clamp(current_ + distance, 0, count - 1);
  Notify();
}

std::optional<std::string_view> RecordStore::RowValue(int row, std::size_t field) const {
  const bool pendingRow = (state_ == StoreState::Inserting && row == EntryCount()) ||
                          (state_ == StoreState::Editing && row == current_);
  if (pendingRow) {
    if (pending_.values[field]) return *pending_.values[field];
    return std::nullopt;
  }
  if (row < 0 || row >= EntryCount()) return std::nullopt;
  return layout_->Value(content_.versions[content_.order[row]].entry, field);
}

std::optional<std::string> RecordStore::RowFieldText(int row, std::size_t field) const {
  const auto value = RowValue(row, field);
  if (!value) return std::nullopt;
  return FieldText(content_.fields[field], *value);
}

std::optional<int> RecordStore::RowDayNumber(int row, std::size_t field) const {
  const auto value = RowValue(row, field);
  if (!value) return std::nullopt;
  return DayNumberOf(content_.fields[field], *value);
}

std::string StoredEmptyStructure() {
  TableContent content;
  content.fields = CatchLogFields();
  return std::string(WriteBinaryPacket(content)->View());
}
