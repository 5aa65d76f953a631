#pragma once

#include <vector>

#include "platform/MessageText.h"
#include "storage/RecordStore.h"
#include "tools/CatchLogAccess.h"

// A catch log held in memory, standing in for the catch log window: it remembers which entries
// the tool windows asked it to show.
class FakeCatchLog : public CatchLogAccess {
 public:
  FakeCatchLog() { store.Open(); }

  // Adds an entry from UTF-8 texts in the grid's order.
  void Add(const char* date, const char* name, const char* size = "", const char* place = "",
           const char* memo = "") {
    AddEntries({{date, "", Cp932(name), Cp932(size), Cp932(place), Cp932(memo), ""}});
  }

  const RecordStore& CatchLog() const override { return store; }
  std::string PictureFolder() const override { return pictureFolder; }
  void ShowEntry(int row) override { shown.push_back(row); }
  std::size_t AddEntries(const std::vector<EntryTexts>& entries) override {
    static constexpr const char* kFields[] = {"Date",  "Weather", "Name",   "Size",
                                              "Place", "Memo",    "PicName"};
    for (const EntryTexts& texts : entries) {
      store.Append();
      for (std::size_t field = 0; field < texts.size(); ++field)
        store.SetFieldText(kFields[field], texts[field]);
      store.Post();
      store.AcceptAllChanges();
    }
    return entries.size();
  }

  RecordStore store{"cdsFish", StoredEmptyStructure()};
  std::vector<int> shown;
  std::string pictureFolder = "/nonexistent/PicData/";
};
