/*
 * Builds XML documents of unusual shapes, some from the catch log and the rest from unusual_shapes
 * generators. It times reading each in memory and, when it loads, writing it back as XML. It
 * writes each shape to a file and measures an Open's peak memory there in a fresh process. The
 * first shape is the ordinary catch log that later rates are compared with. The fourth is read
 * again to make the binary packet shape.
 */
#include "bench/ShapeMeasures.h"

#include <cstdio>
#include <functional>
#include <vector>

#include "bench/PeakMemory.h"
#include "bench/Timing.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "storage/BinaryPacket.h"
#include "storage/XmlPacket.h"
#include "tests/support/UnusualShapes.h"

namespace bench {
namespace {

namespace shapes = unusual_shapes;

constexpr int kRounds = 5;
constexpr double kFewMegabytes = 8e6;

struct Shape {
  std::string name;
  std::string bytes;
};

// The catch log's rows with their attributes in the reverse order: the general way.
std::string Reversed(const std::string& document) {
  // Expects rows written as `<ROW a="..." b="..."/>`, with values free of '"' and each ROW
  // starting right after the previous '/>'; `<ROW A="1" B="2"/>` becomes `<ROW B="2" A="1"/>`.
  const auto first = document.find("<ROW ");
  const auto last = document.rfind("</ROWDATA>");
  std::string out = document.substr(0, first);
  for (auto at = first; at < last;) {
    const auto end = document.find("/>", at);
    std::vector<std::string> attributes;
    // Starting at at + 5 skips "<ROW "; each attribute runs from its name to the quote closing its
    // value.
    for (auto a = at + 5; a < end;) {
      const auto quote = document.find('"', document.find('"', a) + 1);
      attributes.push_back(document.substr(a, quote + 1 - a));
      a = quote + 1;
      while (a < end && document[a] == ' ')
        ++a;
    }
    out += "<ROW";
    for (auto it = attributes.rbegin(); it != attributes.rend(); ++it)
      out += " " + *it;
    out += "/>";
    at = end + 2;
  }
  return out + document.substr(last);
}

std::string MemoRows(std::size_t rows, std::size_t dates, std::size_t first, std::size_t second) {
  std::string row = shapes::DateRow(dates);
  // Drops the row's last two characters, then adds the memos and closes the row again with "/>".
  row.resize(row.size() - 2);
  row +=
      " M0=\"" + shapes::MemoText(first, 'a') + "\" M1=\"" + shapes::MemoText(second, 'k') + "\"/>";
  return shapes::Repeated(row, rows);
}

std::string UnknownAttributeRows(std::size_t rows, std::size_t attributes) {
  std::string row = "<ROW";
  for (std::size_t a = 0; a < attributes; ++a)
    row += " U" + std::to_string(a) + "=\"x\"";
  return shapes::Repeated(row + "/>", rows);
}

std::vector<Shape> Shapes(const std::string& catchLog) {
  std::vector<Shape> all;
  all.push_back({"catch log, 100,000 rows", catchLog});
  all.push_back({"the same, attributes in reverse order", Reversed(catchLog)});
  all.push_back({"wide: 20,000 dates, 200,000 empty rows",
                 shapes::Document(shapes::Fields(20000, 0), shapes::Repeated("<ROW/>", 200000))});
  all.push_back(
      {"wide: 2,000 dates, 20,000 rows of 8",
       shapes::Document(shapes::Fields(2000, 0), shapes::Repeated(shapes::DateRow(8), 20000))});
  all.push_back({"long memos: 160 dates, 8 KB + 20 KB memos",
                 shapes::Document(shapes::Fields(160, 2), MemoRows(100, 160, 8187, 20000))});
  all.push_back(
      {"many dates: 4,000 dates, 60 full rows",
       shapes::Document(shapes::Fields(4000, 0), shapes::Repeated(shapes::DateRow(4000), 60))});
  all.push_back({"unknown attributes: 50 a row, 20,000 rows",
                 shapes::Document(shapes::Fields(7, 0), UnknownAttributeRows(20000, 50))});
  all.push_back({"declaration of 4 MB of '='", shapes::EqualsDeclaration(4 << 20)});
  return all;
}

// Median seconds of reading `bytes` with `read`; whether it loads.
template <typename Read>
double TimeReading(const std::string& bytes, Read read, bool& loads) {
  // `loads` reflects the last round; every round reads the same bytes.
  return RunRounds(kRounds, [&] {
    return TimeOf([&] {
      try {
        read(bytes);
        loads = true;
      } catch (const Failure&) {
        loads = false;
      }
    });
  });
}

ShapeFigures Measure(const Shape& shape, const std::string& path, bool binary) {
  ShapeFigures figures{.name = shape.name, .bytes = shape.bytes.size()};
  const auto read = [&](const std::string& bytes) {
    return binary ? ReadBinaryPacket(bytes) : ReadXmlPacket(bytes);
  };
  figures.read = TimeReading(shape.bytes, read, figures.loads);
  // Shapes that fail to load keep encode at 0.
  if (figures.loads) {
    // Reads once more outside the timing to obtain the content that the encoding rounds write.
    const TableContent content = read(shape.bytes);
    figures.encode = RunRounds(
        kRounds, [&] { return TimeOf([&] { KeepAlive(WriteXmlPacket(content)->Data()); }); });
  }
  files::WriteWholeFile(path, shape.bytes);
  // Only the data part of the growth is kept, leaving the code pages aside.
  figures.peakGrowth = OpenPeakGrowth(path).data;
  return figures;
}

}  // namespace

std::vector<ShapeFigures> MeasureShapes(const std::string& catchLogPath,
                                        const std::string& folder) {
  std::vector<ShapeFigures> figures;
  const auto all = Shapes(std::string(files::ReadWholeFile(catchLogPath).View()));
  for (std::size_t s = 0; s < all.size(); ++s) {
    std::fprintf(stderr, "storage_bench: %s...\n", all[s].name.c_str());
    figures.push_back(Measure(all[s], folder + "/shape" + std::to_string(s) + ".xml", false));
  }
  // The binary form of the wide structure that loads, as the store saves it.
  const auto wide = ReadXmlPacket(all[3].bytes);
  const auto packet = WriteBinaryPacket(wide);
  figures.push_back(Measure({"binary form of the wide 2,000 dates", std::string(packet->View())},
                            folder + "/shape-binary", true));
  return figures;
}

void PrintShapes(const std::vector<ShapeFigures>& shapes) {
  std::printf(
      "\nReading data files of unusual shapes, in memory, against the ordinary catch log\n"
      "(ns per byte; the peak memory of an Open in a fresh process, as x the file)\n");
  std::printf("%-42s %10s %8s %8s %8s %9s %8s\n", "shape", "file KB", "ns/byte", "x log", "outcome",
              "encode ms", "peak x");
  // The first shape is the catch log; "x log" divides each per-byte time by it: 1.5 ns/byte
  // against 0.5 gives 3.00.
  const double ordinary = shapes.front().read / static_cast<double>(shapes.front().bytes);
  for (const auto& shape : shapes) {
    const double perByte = shape.read / static_cast<double>(shape.bytes);
    // KB here is 1,000 bytes; "peak x" is peak growth over the file size.
    std::printf("%-42s %10.0f %8.2f %8.2f %8s %9.2f %8.2f\n", shape.name.c_str(),
                static_cast<double>(shape.bytes) / 1e3, perByte * 1e9, perByte / ordinary,
                shape.loads ? "loads" : "Failure", shape.encode * 1e3,
                static_cast<double>(shape.peakGrowth) / static_cast<double>(shape.bytes));
  }
}

void PrintShapeTargets(const std::vector<ShapeFigures>& shapes) {
  std::printf("\nTargets of the unusual shapes\n");
  int met = 0;
  for (const auto& shape : shapes) {
    const double megabytes = static_cast<double>(shape.peakGrowth) / 1e6;
    // The limit is 16 bytes per file byte plus 8 MB: a 1,000,000-byte file allows (16e6 + 8e6) /
    // 1e6 = 24 MB.
    const double limit = (16.0 * static_cast<double>(shape.bytes) + kFewMegabytes) / 1e6;
    const bool ok = megabytes <= limit;
    met += ok;
    std::printf("  Peak memory, %-42s %9.2f MB of at most %7.2f %s\n", shape.name.c_str(),
                megabytes, limit, ok ? "met" : "MISSED");
  }
  // Every shape, including the binary one, counts as one target.
  std::printf("%d of %zu targets met\n", met, shapes.size());
}

}  // namespace bench
