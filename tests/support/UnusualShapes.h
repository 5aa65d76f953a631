#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Valid data files of unusual shapes, made on the spot: very wide structures, long memos, many
// dates, long declarations. The tests, the benchmarks and the fuzzers' seed maker share them,
// so that no large file is kept anywhere.
namespace unusual_shapes {

// A structure of `dates` date fields named D0, D1, ... and `memos` text memo fields named M0,
// M1, ..., as "<FIELD .../>" elements.
inline std::string Fields(std::size_t dates, std::size_t memos) {
  std::string fields;
  for (std::size_t d = 0; d < dates; ++d)
    fields += "<FIELD attrname=\"D" + std::to_string(d) + "\" fieldtype=\"date\"/>";
  for (std::size_t m = 0; m < memos; ++m) {
    fields +=
        "<FIELD attrname=\"M" + std::to_string(m) + "\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>";
  }
  return fields;
}

inline std::string Document(const std::string& fields, const std::string& rows,
                            const std::string& parameters = "<PARAMS/>") {
  return "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA>"
         "<FIELDS>" +
         fields + "</FIELDS>" + parameters + "</METADATA><ROWDATA>" + rows +
         "</ROWDATA></DATAPACKET>";
}

// The date of day `n` after 1 January 2000 as the file writes it, "yyyymmdd" (28-day months
// keep every one valid).
inline std::string XmlDate(std::size_t n) {
  const std::size_t year = 2000 + n / (12 * 28) % 100;
  const std::size_t month = 1 + n / 28 % 12;
  const std::size_t day = 1 + n % 28;
  char text[16];
  std::snprintf(text, sizeof text, "%04zu%02zu%02zu", year, month, day);
  return text;
}

// A row giving each of the first `dates` date fields a date.
inline std::string DateRow(std::size_t dates) {
  std::string row = "<ROW";
  for (std::size_t d = 0; d < dates; ++d)
    row += " D" + std::to_string(d) + "=\"" + XmlDate(d) + "\"";
  return row + "/>";
}

// A memo text of `length` bytes once decoded: letters, with a line break and an escaped '&'
// now and then as the writer leaves them.
inline std::string MemoText(std::size_t length, char letter) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    if (i % 97 == 96) {
      text += "&#013;";
    } else if (i % 89 == 88) {
      text += "&amp;";
    } else {
      text += static_cast<char>(letter + i % 7);
    }
  }
  return text;
}

inline std::string Repeated(const std::string& text, std::size_t times) {
  std::string all;
  all.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i)
    all += text;
  return all;
}

// "<?xml ", `length` bytes of '=', "?>": a declaration that ends the document.
inline std::string EqualsDeclaration(std::size_t length) {
  return "<?xml " + std::string(length, '=') + "?>";
}

// A change log of `entries` inserted rows, then each modified once: the parameters and rows.
inline std::string ChangeLogParameters(std::size_t entries) {
  std::string log;
  for (std::size_t i = 1; i <= entries; ++i)
    log += (log.empty() ? "" : " ") + std::to_string(i) + " 0 4";
  for (std::size_t i = 1; i <= entries; ++i)
    log += " " + std::to_string(entries + i) + " " + std::to_string(i) + " 8";
  return "<PARAMS CHANGE_LOG=\"" + log + "\"/>";
}

}  // namespace unusual_shapes
