#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

class RecordStore;

// The catch log window as the tool windows see it: the open catch log, read through its store,
// and the two things a tool asks of the window.
class CatchLogAccess {
 public:
  // An entry's texts in the grid's order: Date, Weather, Name, Size, Place, Memo, PicName (CP932).
  using EntryTexts = std::array<std::string, 7>;

  virtual ~CatchLogAccess() = default;
  // The store of the open catch log.
  virtual const RecordStore& CatchLog() const = 0;
  // The picture folder, where the entries' photos are (CP932, ending in "/").
  virtual std::string PictureFolder() const = 0;
  // Makes row `row` (0-based, store order) the grid's current row and shows it as a click on its
  // cell does: the inputs and the picture load.
  virtual void ShowEntry(int row) = 0;
  // Adds each entry as 追加 does (Append, the seven SetFieldText, Post, AcceptAllChanges), each
  // one record of the crash journal; the records reach the disk together, a slice of the work
  // at a time and before it returns or fails, so that a large import is not one disk wait an
  // entry. Work of more than half a second shows its progress with a 中止 button, the windows
  // repainting meanwhile. Gives the number added: fewer than asked when 中止 or a stop signal
  // ends it first; those added stay, journalled.
  virtual std::size_t AddEntries(const std::vector<EntryTexts>& entries) = 0;
};
