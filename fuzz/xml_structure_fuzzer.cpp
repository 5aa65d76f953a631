#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/PacketProperties.h"

// Builds a well-formed data file from the input, field by field and row by row, so that the
// mutations reach wide structures, long values and change logs that a byte-level mutation of
// a few kilobytes would seldom make: the reader's row paths rather than its lexical checks.
namespace {

constexpr std::size_t kDocumentLimit = 512 << 10;

// Mostly the catch log's kinds; the others now and then. Every structure made here is valid
// but for rare unusual names and widths, so that the rows are what is tried.
const char* const kKinds[] = {"date", "string", "bin.hex", "date",       "string", "bin.hex",
                              "date", "string", "bin.hex", "date",       "string", "bin.hex",
                              "i4",   "ui2",    "boolean", "r8",         "fixed",  "dateTime",
                              "time", "i8",     "ui1",     "string.uni", "nested", "UIntArray"};

const char* const kSubtypes[] = {"Text", "Binary", "Graphics", ""};

const char* const kReferences[] = {"&amp;",  "&lt;",   "&gt;", "&quot;", "&apos;",     "&#013;",
                                   "&#010;", "&#x41;", "&#;",  "&",      "&#99999999;"};

struct FieldShape {
  std::string name;
  std::string kind;
};

std::string Field(FuzzedDataProvider& in, std::size_t position, FieldShape& shape) {
  shape.kind = in.PickValueInArray(kKinds);
  shape.name = "F" + std::to_string(position);
  if (in.ConsumeProbability<float>() < 0.005f) {
    shape.name = in.ConsumeRandomLengthString(12);
    for (auto& b : shape.name) {
      if (b == '"' || b == '>' || b == '=' || static_cast<unsigned char>(b) <= ' ') b = '_';
    }
  }
  std::string field = "<FIELD attrname=\"" + shape.name + "\" fieldtype=\"" + shape.kind + "\"";
  if (shape.kind == "string" || shape.kind == "string.uni" || in.ConsumeBool()) {
    const int width = in.ConsumeProbability<float>() < 0.02f
                          ? in.ConsumeIntegralInRange<int>(-1, 40000)
                          : in.ConsumeIntegralInRange<int>(1, 300);
    field += " WIDTH=\"" + std::to_string(width) + "\"";
  }
  if (shape.kind == "bin.hex")
    field += std::string(" SUBTYPE=\"") + in.PickValueInArray(kSubtypes) + "\"";
  if (in.ConsumeProbability<float>() < 0.05f) field += " required=\"true\" LCID=\"1041\"";
  if (in.ConsumeProbability<float>() < 0.03f) {
    return field + "><PARAM Name=\"MINVALUE\" Value=\"" + in.ConsumeRandomLengthString(8) +
           "\" Type=\"string\"/></FIELD>";
  }
  return field + "/>";
}

std::string Value(FuzzedDataProvider& in, const FieldShape& shape) {
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: {
      char date[16];
      std::snprintf(date, sizeof date, "%04d%02d%02d", in.ConsumeIntegralInRange<int>(0, 9999),
                    in.ConsumeIntegralInRange<int>(0, 13), in.ConsumeIntegralInRange<int>(0, 32));
      return date;
    }
    case 1: {
      // A long run of one byte, with a reference now and then: memos of many kilobytes.
      const auto length = in.ConsumeIntegralInRange<std::size_t>(0, 40000);
      const char letter = static_cast<char>(in.ConsumeIntegralInRange<int>('0', 'z'));
      const auto every = in.ConsumeIntegralInRange<std::size_t>(1, 5000);
      std::string text;
      for (std::size_t i = 0; i < length; ++i) {
        if (i % every == every - 1) {
          text += kReferences[i % (sizeof kReferences / sizeof *kReferences)];
        } else {
          text += letter;
        }
      }
      return text;
    }
    case 2:
      return shape.kind == "date" ? "" : std::to_string(in.ConsumeIntegral<int>());
    default: {
      std::string text = in.ConsumeRandomLengthString(64);
      for (auto& b : text) {
        if (b == '"' || b == '>') b = '_';
      }
      return text;
    }
  }
}

// A row of at most about `room` bytes.
std::string Row(FuzzedDataProvider& in, const std::vector<FieldShape>& fields, std::size_t room) {
  std::string row = "<ROW";
  if (in.ConsumeProbability<float>() < 0.1f)
    row += " RowState=\"" + std::to_string(in.ConsumeIntegralInRange<int>(0, 15)) + "\"";
  const auto values = in.ConsumeIntegralInRange<std::size_t>(0, fields.size() + 2);
  std::size_t next = 0;
  for (std::size_t v = 0; v < values && in.remaining_bytes() > 0 && row.size() < room; ++v) {
    // Mostly the fields in order, as the writer gives them; now and then any of them again.
    std::size_t f = in.ConsumeProbability<float>() < 0.8f
                        ? next + in.ConsumeIntegralInRange<std::size_t>(0, 3)
                        : in.ConsumeIntegralInRange<std::size_t>(0, fields.size());
    if (f >= fields.size()) continue;
    next = f + 1;
    row += " " + fields[f].name + "=\"" + Value(in, fields[f]) + "\"";
  }
  return row + (in.ConsumeProbability<float>() < 0.97f ? "/>" : "></ROW>");
}

std::string ChangeLog(FuzzedDataProvider& in, std::size_t rows) {
  std::string log;
  const auto changes = in.ConsumeIntegralInRange<std::size_t>(0, rows + 2);
  for (std::size_t c = 0; c < changes; ++c) {
    const int kinds[] = {2, 4, 8};
    if (!log.empty()) log += ' ';
    log += std::to_string(in.ConsumeIntegralInRange<std::size_t>(1, rows + 1)) + " " +
           std::to_string(in.ConsumeIntegralInRange<std::size_t>(0, rows + 1)) + " " +
           std::to_string(in.PickValueInArray(kinds));
  }
  return log;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto fieldCount = in.ConsumeIntegralInRange<std::size_t>(1, 700);
  const auto rowCount = in.ConsumeIntegralInRange<std::size_t>(0, 3000);
  const bool utf8 = in.ConsumeBool();
  const bool logged = in.ConsumeProbability<float>() < 0.2f;

  std::vector<FieldShape> fields(fieldCount);
  std::string document = utf8 ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                              : "<?xml version=\"1.0\" standalone=\"yes\"?>";
  document += "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
  for (std::size_t f = 0; f < fieldCount; ++f)
    document += Field(in, f, fields[f]);
  document += "</FIELDS>";
  document += logged ? "<PARAMS CHANGE_LOG=\"" + ChangeLog(in, rowCount) + "\"/>" : "<PARAMS/>";
  document += "</METADATA><ROWDATA>";
  for (std::size_t r = 0; r < rowCount && in.remaining_bytes() > 0; ++r) {
    if (document.size() > kDocumentLimit) break;
    document += Row(in, fields, kDocumentLimit - document.size());
  }
  document += "</ROWDATA></DATAPACKET>";
  CheckPacket(document);
  return 0;
}
