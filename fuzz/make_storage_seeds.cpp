#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/JournalCatchLog.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "storage/ContentHash.h"
#include "storage/JournalFormat.h"
#include "storage/RecordStore.h"
#include "tests/support/UnusualShapes.h"

// Writes the storage fuzz targets' seeds of unusual shapes into four folders, one for the
// XML data file, one for the binary packet form, one for the structure-aware target and one for
// the journal reader: wide structures with hundreds of fields, long memos, many dates, change
// logs over wide rows, a long declaration; journals whose records' length fields are damaged in
// every bit, cut short, or end in a save. They are made afresh on each run rather than kept, and
// each stays under the targets' largest input.
namespace {

namespace shapes = unusual_shapes;

std::string MemoRow(std::size_t dates, const std::vector<std::size_t>& memoLengths) {
  std::string row = shapes::DateRow(dates);
  row.resize(row.size() - 2);
  for (std::size_t m = 0; m < memoLengths.size(); ++m) {
    row += " M" + std::to_string(m) + "=\"" +
           shapes::MemoText(memoLengths[m], static_cast<char>('a' + m)) + "\"";
  }
  return row + "/>";
}

// Saves `document` through the store under `path`, after changing it the way the window
// does when `changes` is set (the change log is kept: nothing is accepted). The binary form
// is kept without its signature, which its target puts in front of every input.
void SaveThroughStore(const std::string& document, const std::string& path, bool changes) {
  RecordStore store("cdsFish", document);
  store.SetFileName(path);
  if (changes) {
    const auto& fields = store.Fields();
    const bool memo = fields.back().kind == FieldKind::Memo;
    store.Append();
    store.SetFieldText(fields.front().name, "2024/05/06");
    if (memo) store.SetFieldText(fields.back().name, std::string(3000, 'x'));
    store.Post();
    store.MoveCurrent(-1000000);
    store.Edit();
    store.SetFieldText(fields.back().name, memo ? "changed" : "2024/05/07");
    store.Post();
    store.MoveCurrent(1);
    if (store.CurrentPosition() < store.EntryCount()) store.Delete();
  } else {
    // An unchanged store is not written: a change and its undoing make it save.
    store.Append();
    store.SetFieldText(store.Fields().front().name, "2024/05/06");
    store.Post();
    store.Delete();
    store.AcceptAllChanges();
  }
  store.Close();
  const ByteBuffer saved = files::ReadWholeFile(path);
  if (path.ends_with(".xml") || saved.Size() < 4) return;
  files::WriteWholeFile(path, saved.View().substr(4));
}

// Keeps the batches a store accepts, as the crash journal is told of them.
struct BatchList : StoreJournal {
  void Opened(std::string_view, std::uint64_t) override {}
  void Accepted(ChangeBatch batch) override { batches.push_back(std::move(batch)); }
  void Saved() override {}
  std::vector<ChangeBatch> batches;
};

// A journal of five records for the journal target's catch log: adds, an update, a deletion.
std::string JournalOfASession() {
  BatchList journal;
  RecordStore store("cdsFish", kJournalCatchLog);
  store.SetJournal(&journal);
  const auto add = [&](const char* name, const char* memo) {
    store.Append();
    store.SetFieldText("Date", "2024/05/06");
    store.SetFieldText("Name", name);
    store.SetFieldText("Memo", memo);
    store.Post();
    store.AcceptAllChanges();
  };
  add("yamame", "first\r\nlines");
  store.MoveCurrent(-1000);
  store.Edit();
  store.SetFieldText("Weather", "rain");
  store.Post();
  store.AcceptAllChanges();
  add("ugui", "");
  store.MoveCurrent(1);
  store.Delete();
  store.AcceptAllChanges();
  add("koi", "big");
  const JournalIdentity identity{
      .exists = true, .size = kJournalCatchLog.size(), .hash = ContentHash(kJournalCatchLog)};
  std::string bytes = JournalHeader(identity);
  for (const ChangeBatch& batch : journal.batches)
    AppendJournalRecord(bytes, batch);
  return bytes;
}

// The target reads its first byte as the mode: 0 takes the journal as it stands.
void WriteJournalSeed(const std::string& folder, const std::string& name,
                      const std::string& journal) {
  files::WriteWholeFile(folder + "/" + name, std::string(1, '\0') + journal);
}

void WriteJournalSeeds(const std::string& folder) {
  const std::string whole = JournalOfASession();
  WriteJournalSeed(folder, "whole", whole);
  const auto starts = JournalRecordStarts(whole);
  // Every bit of the length field of the first, a middle and the last record, and lengths of
  // nothing, of everything and one off either way.
  for (const std::size_t record : {std::size_t{0}, starts.size() / 2, starts.size() - 1}) {
    const std::size_t field = starts[record] + 8;
    const auto length = static_cast<std::uint32_t>(ReadLittleEndian(whole.data() + field, 4));
    std::vector<std::uint32_t> lengths = {0, 0xFFFFFFFFu, length - 1, length + 1};
    for (int bit = 0; bit < 32; ++bit)
      lengths.push_back(length ^ (1u << bit));
    for (const std::uint32_t damaged : lengths) {
      std::string bytes = whole;
      WriteLittleEndian(bytes.data() + field, damaged, 4);
      WriteJournalSeed(folder, "length-" + std::to_string(record) + "-" + std::to_string(damaged),
                       bytes);
    }
  }
  // Torn inside the last record, cut there or followed by the zero bytes of a file extended
  // but never written; and a save's record after the changes.
  const std::size_t last = starts.back();
  for (const std::size_t cut : {last + 5, last + 12, last + 20, whole.size() - 1}) {
    WriteJournalSeed(folder, "torn-" + std::to_string(cut), whole.substr(0, cut));
    std::string zeroed = whole;
    std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(cut), zeroed.end(), '\0');
    WriteJournalSeed(folder, "zeroed-" + std::to_string(cut), zeroed);
  }
  std::string saved = whole;
  AppendSavedRecord(saved, SavedResultOf(kJournalCatchLog));
  WriteJournalSeed(folder, "saved", saved);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: make_storage_seeds XML-FOLDER BINARY-FOLDER STRUCTURE-FOLDER "
                 "JOURNAL-FOLDER\n");
    return 2;
  }
  const std::string xml = argv[1];
  const std::string binary = argv[2];
  const std::string structure = argv[3];
  const std::string journal = argv[4];
  struct Shape {
    const char* name;
    std::string document;
  };
  const Shape shapes[] = {
      {"wide-300", shapes::Document(shapes::Fields(280, 20), shapes::Repeated("<ROW/>", 3) +
                                                                 MemoRow(280, {40, 300}) +
                                                                 MemoRow(10, {5000}))},
      {"long-memos", shapes::Document(shapes::Fields(160, 2),
                                      MemoRow(160, {8187, 20000}) + MemoRow(2, {70000, 1}))},
      {"many-dates", shapes::Document(shapes::Fields(2000, 0),
                                      shapes::Repeated("<ROW/>", 40) + shapes::DateRow(2000))},
  };
  try {
    for (const auto& shape : shapes) {
      files::WriteWholeFile(xml + "/" + shape.name + ".xml", shape.document);
      SaveThroughStore(shape.document, binary + "/" + shape.name, false);
      SaveThroughStore(shape.document, xml + "/" + shape.name + "-changed.xml", true);
      SaveThroughStore(shape.document, binary + "/" + shape.name + "-changed", true);
    }
    files::WriteWholeFile(xml + "/long-declaration.xml",
                          shapes::EqualsDeclaration(60000) +
                              shapes::Document(shapes::Fields(1, 1), MemoRow(1, {10})));
    // The structure-aware target makes its documents from any bytes: seeds of several
    // lengths let it start with wide structures and many rows rather than a few bytes.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (const std::size_t length : {64u, 1024u, 8192u, 32768u, 65536u}) {
      std::string bytes(length, '\0');
      for (auto& b : bytes) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        b = static_cast<char>(state >> 56);
      }
      files::WriteWholeFile(structure + "/random-" + std::to_string(length), bytes);
    }
    WriteJournalSeeds(journal);
  } catch (const Failure& failure) {
    std::fprintf(stderr, "make_storage_seeds: %s (%d)\n", failure.Message().c_str(),
                 failure.Code());
    return 1;
  }
  return 0;
}
