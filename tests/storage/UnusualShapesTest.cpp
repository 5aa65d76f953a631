#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "platform/MemoryShortage.h"
#include "storage/BinaryPacket.h"
#include "storage/PacketError.h"
#include "storage/ValueText.h"
#include "storage/XmlPacket.h"
#include "tests/storage/CatchLogFixture.h"
#include "tests/support/FailureText.h"
#include "tests/support/UnusualShapes.h"

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

namespace {

namespace shapes = unusual_shapes;

// The text a memo written by MemoText reads back as.
std::string MemoValue(std::size_t length, char letter) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    if (i % 97 == 96) {
      text += '\r';
    } else if (i % 89 == 88) {
      text += '&';
    } else {
      text += static_cast<char>(letter + i % 7);
    }
  }
  return text;
}

std::string SlashedDate(std::size_t n) {
  const std::string date = shapes::XmlDate(n);
  return date.substr(0, 4) + "/" + date.substr(4, 2) + "/" + date.substr(6, 2);
}

// Every live entry's values as text, absent ones as "-".
std::vector<std::vector<std::string>> Texts(const TableContent& content) {
  const EntryLayout layout(content.fields);
  std::vector<std::vector<std::string>> rows;
  for (const auto v : content.order) {
    auto& row = rows.emplace_back();
    for (std::size_t f = 0; f < content.fields.size(); ++f) {
      const auto value = layout.Value(content.versions[v].entry, f);
      row.push_back(value ? FieldText(content.fields[f], *value) : "-");
    }
  }
  return rows;
}

struct PeakOfChild {
  int outcome = -1;          // what the child's reading ended in
  std::size_t growthKb = 0;  // its peak resident memory above what it started with
};

enum Outcome { kLoaded = 1, kMemoryShortage = 2, kOtherFailure = 3 };

std::size_t StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stoul(line.substr(std::string(key).size()));
  }
  return 0;
}

// Runs `work` in a child process and measures its peak resident memory there: the peak is
// reset first, so that it counts what the work takes and not what the test program holds.
// Resident memory rather than an address-space limit, because the address sanitizer reserves
// terabytes of address space up front.
template <typename Work>
PeakOfChild InChild(Work&& work) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const std::size_t before = StatusKb("VmRSS:");
    PeakOfChild result;
    try {
      work();
      result.outcome = kLoaded;
    } catch (const Failure& failure) {
      result.outcome =
          failure.Message() == MemoryShortage().Message() ? kMemoryShortage : kOtherFailure;
    }
    const std::size_t peak = StatusKb("VmHWM:");
    result.growthKb = peak > before ? peak - before : 0;
    if (write(pipeEnds[1], &result, sizeof result) != sizeof result) _exit(2);
    _exit(0);
  }
  close(pipeEnds[1]);
  PeakOfChild result;
  if (read(pipeEnds[0], &result, sizeof result) != sizeof result) result = {};
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return result;
}

}  // namespace

// Rows far longer than any room set aside for one: each loads with every value, by the fast
// way and, with a row state in front, by the general one.
TEST(UnusualShapes, WideAndLongRowsLoadWithEveryValue) {
  struct Case {
    std::size_t dates, memos, emptyRows;
    std::vector<std::size_t> memoLengths;
  };
  const Case cases[] = {
      {160, 2, 0, {8187, 20000}},
      {4000, 0, 60, {}},
      {130, 1, 3, {8192}},
      {1, 2, 1, {1, 300000}},
  };
  for (const auto& c : cases) {
    for (const std::string prefix : {"", " RowState=\"4\""}) {
      std::string row = shapes::DateRow(c.dates);
      row.insert(4, prefix);
      row.resize(row.size() - 2);
      for (std::size_t m = 0; m < c.memoLengths.size(); ++m) {
        row += " M" + std::to_string(m) + "=\"" +
               shapes::MemoText(c.memoLengths[m], static_cast<char>('a' + m)) + "\"";
      }
      row += "/>";
      const auto document = shapes::Document(shapes::Fields(c.dates, c.memos),
                                             shapes::Repeated("<ROW/>", c.emptyRows) + row);
      std::vector<std::string> expected;
      for (std::size_t d = 0; d < c.dates; ++d)
        expected.push_back(SlashedDate(d));
      for (std::size_t m = 0; m < c.memos; ++m) {
        expected.push_back(m < c.memoLengths.size()
                               ? MemoValue(c.memoLengths[m], static_cast<char>('a' + m))
                               : "-");
      }
      const auto rows = Texts(ReadXmlPacket(document));
      ASSERT_EQ(rows.size(), c.emptyRows + 1) << c.dates << prefix;
      EXPECT_EQ(rows.back(), expected) << c.dates << prefix;
      for (std::size_t r = 0; r < c.emptyRows; ++r)
        EXPECT_EQ(rows[r], std::vector<std::string>(c.dates + c.memos, "-"));
    }
  }
}

// The declaration is read in one pass however many '=' it holds, and what follows them counts.
TEST(UnusualShapes, ALongDeclarationIsReadAndStillSaysItsEncoding) {
  try {
    ReadXmlPacket(shapes::EqualsDeclaration(1 << 20));
    ADD_FAILURE() << "a declaration alone reads";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Code(), kXmlOpenAtEnd);
  }
  const std::string declaration = "<?xml " + std::string(1 << 20, '=') + " encoding=\"UTF-8\"?>";
  const auto content =
      ReadXmlPacket(declaration + shapes::Document(shapes::Fields(0, 1), "<ROW M0=\"\xC3\xA9\"/>"));
  EXPECT_EQ(Texts(content), std::vector<std::vector<std::string>>{{"\xE9"}});
}

// A structure that makes every short row take thousands of bytes is refused before the
// memory is taken; a smaller one of the same kind loads whole, in either form. The memory is
// measured.
TEST(UnusualShapes, AWideStructureLoadsOrFailsInBoundedMemory) {
  struct Case {
    std::size_t fields, rows;
    bool binary;
    int outcome;
  };
  const Case cases[] = {
      {20000, 200000, false, kMemoryShortage},
      {2000, 2000, false, kLoaded},
      {2000, 2000, true, kLoaded},
  };
  for (const auto& c : cases) {
    std::string document =
        shapes::Document(shapes::Fields(c.fields, 0), shapes::Repeated("<ROW/>", c.rows));
    if (c.binary) document = std::string(WriteBinaryPacket(ReadXmlPacket(document))->View());
    const auto peak = InChild([&] {
      const auto content = c.binary ? ReadBinaryPacket(document) : ReadXmlPacket(document);
      if (content.order.size() != c.rows) throw Failure("rows lost");
    });
    EXPECT_EQ(peak.outcome, c.outcome) << c.fields << " binary " << c.binary;
    const std::size_t boundKb = (16 * document.size() >> 10) + (64 << 10);
    EXPECT_LE(peak.growthKb, boundKb) << c.fields << " binary " << c.binary;
  }
}

// Where the system has no more memory to give, opening the store fails with a Failure. The
// limit is one of address space, which the address sanitizer's own reservations exceed.
TEST(UnusualShapes, RunningOutOfMemoryOpeningIsAFailure) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer reserves terabytes of addresses";
  TempFolder folder;
  const std::string path = folder.Path("long.xml");
  files::WriteWholeFile(
      path,
      shapes::Document(shapes::Fields(1, 1),
                       shapes::Repeated("<ROW M0=\"" + std::string(1 << 20, 'm') + "\"/>", 40)));
  const auto peak = InChild([&] {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = (StatusKb("VmSize:") << 10) + (32 << 20);
    setrlimit(RLIMIT_AS, &limit);
    RecordStore store("cdsFish", StoredEmptyStructure());
    OpenOn(store, path);
  });
  EXPECT_EQ(peak.outcome, kMemoryShortage);
}
