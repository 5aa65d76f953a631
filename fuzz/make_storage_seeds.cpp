#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "storage/RecordStore.h"
#include "tests/support/UnusualShapes.h"

// Writes the storage fuzz targets' seeds of unusual shapes into three folders, one for the
// XML data file, one for the binary packet form and one for the structure-aware target: wide
// structures with hundreds of fields, long memos, many dates, change logs over wide rows, a long
// declaration. They are made afresh on each run rather than kept, and each stays under the targets'
// largest input.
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_storage_seeds XML-FOLDER BINARY-FOLDER STRUCTURE-FOLDER\n");
    return 2;
  }
  const std::string xml = argv[1];
  const std::string binary = argv[2];
  const std::string structure = argv[3];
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
  } catch (const Failure& failure) {
    std::fprintf(stderr, "make_storage_seeds: %s (%d)\n", failure.Message().c_str(),
                 failure.Code());
    return 1;
  }
  return 0;
}
