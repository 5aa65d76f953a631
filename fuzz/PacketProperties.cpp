#include "fuzz/PacketProperties.h"

#include <cstdlib>
#include <string>

#include "platform/Failure.h"
#include "storage/BinaryPacket.h"
#include "storage/RecordStore.h"
#include "storage/ValueText.h"
#include "storage/XmlPacket.h"

namespace {

constexpr std::size_t kGridColumns = 16;

void Require(bool property) {
  if (!property) std::abort();
}

TableContent Read(std::string_view packet) {
  return IsBinaryPacket(packet) ? ReadBinaryPacket(packet) : ReadXmlPacket(packet);
}

// What a writer gives must read again and write the same bytes once more.
template <typename Write, typename ReadBack>
void RequireStableRoundTrip(const TableContent& content, Write write, ReadBack readBack) {
  const auto first = write(content);
  if (!first) return;
  try {
    const auto second = write(readBack(first->View()));
    Require(second.has_value() && second->View() == first->View());
  } catch (const Failure&) {
    Require(false);
  }
}

}  // namespace

void CheckPacket(std::string_view packet) {
  int entries = 0;
  try {
    RecordStore store("cdsFish", std::string(packet));
    entries = store.EntryCount();
    // The grid's way to a value walks the entry up to it: the first columns and the last of
    // every row, as a window shows them; every value is read below, in one walk per entry.
    const std::size_t fields = store.Fields().size();
    for (int row = 0; row < store.RowCount(); ++row) {
      for (std::size_t f = 0; f < fields; ++f) {
        if (f < kGridColumns || f + 1 == fields) store.RowFieldText(row, f);
      }
    }
    // Closed without a file name, the store keeps its content as a binary packet of its own.
    store.Close();
    store.Open();
    Require(store.EntryCount() == entries);
  } catch (const Failure&) {
    return;
  }
  const TableContent content = Read(packet);
  const EntryLayout layout(content.fields);
  for (const auto v : content.order) {
    layout.ForEach(content.versions[v].entry,
                   [&](std::size_t f, unsigned status, std::string_view value) {
                     if (!(status & EntryLayout::kAbsent)) FieldText(content.fields[f], value);
                   });
  }
  RequireStableRoundTrip(content, WriteXmlPacket, ReadXmlPacket);
  RequireStableRoundTrip(content, WriteBinaryPacket, ReadBinaryPacket);
}
