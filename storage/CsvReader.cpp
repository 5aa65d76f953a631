#include "storage/CsvReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/CodePageTables.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "platform/MessageText.h"

namespace csv {
namespace {

constexpr std::size_t kProgressStep = 4u << 20;
// Raw bytes of a value kept for decoding: more than any kept value can take in either encoding.
constexpr std::size_t kRawKept = kLongestValue * 4;

[[noreturn]] void FailAtLine(const char* utf8Pattern, int line) {
  throw Failure(FormatText(Cp932(utf8Pattern), {std::to_string(line)}));
}

// Whether the whole text is UTF-8 (any code point, no overlong form, no surrogate).
bool IsUtf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      ++pos;
      continue;
    }
    std::size_t length;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
    } else {
      return false;
    }
    if (pos + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) return false;
    }
    const auto second = static_cast<unsigned char>(text[pos + 1]);
    if ((b == 0xE0 && second < 0xA0) || (b == 0xED && second >= 0xA0) ||
        (b == 0xF0 && second < 0x90) || (b == 0xF4 && second >= 0x90)) {
      return false;
    }
    pos += length;
  }
  return true;
}

// The longest start of UTF-8 text of at most `width` bytes that ends on a character.
std::string_view CutUtf8(std::string_view text, std::size_t width) {
  if (text.size() <= width) return text;
  std::size_t end = width;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return text.substr(0, end);
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

class Parser {
 public:
  Parser(std::string_view bytes, Encoding encoding,
         const std::function<void(std::size_t, std::size_t)>& progress)
      : bytes_(bytes), encoding_(encoding), progress_(progress) {}

  CsvTable Run() {
    CsvTable table;
    table.encoding = encoding_;
    bool header = true;
    while (pos_ < bytes_.size()) {
      if (progress_ && pos_ >= nextProgress_) {
        progress_(pos_, bytes_.size());
        nextProgress_ = pos_ + kProgressStep;
      }
      if (AtLineBreak()) {  // a blank line
        SkipLineBreak();
        continue;
      }
      if (header) {
        ReadHeader(table);
        header = false;
      } else {
        if (table.records.size() == kMostRecords) {
          throw Failure(FormatText(Cp932("%d 行目: 行が多すぎます（読み込めるのは %d 行まで）"),
                                   {std::to_string(line_), std::to_string(kMostRecords)}));
        }
        ReadRecord(table);
      }
    }
    if (header) throw Failure(Cp932("ファイルに見出しも釣果もありません"));
    if (progress_) progress_(bytes_.size(), bytes_.size());
    return table;
  }

 private:
  bool AtLineBreak() const { return bytes_[pos_] == '\r' || bytes_[pos_] == '\n'; }

  void SkipLineBreak() {
    if (bytes_[pos_] == '\r' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
  }

  // Reads one value's raw text (quotes resolved) into `raw_` or as a view of the input, and
  // leaves pos_ on the comma, the line break or the end after it.
  std::string_view ReadRaw() {
    if (pos_ == bytes_.size() || bytes_[pos_] != '"') {
      const std::size_t start = pos_;
      while (pos_ < bytes_.size()) {
        const char c = bytes_[pos_];
        if (c == ',' || c == '\r' || c == '\n') break;
        ++pos_;
      }
      return bytes_.substr(start, pos_ - start);
    }
    const int openedAt = line_;
    raw_.clear();
    ++pos_;
    for (;;) {
      const std::size_t stop = bytes_.find_first_of("\"\n", pos_);
      if (stop == std::string_view::npos) {
        FailAtLine("%d 行目で始まる引用符（\"）が閉じられていません", openedAt);
      }
      KeepRaw(bytes_.substr(pos_, stop - pos_));
      pos_ = stop;
      if (bytes_[pos_] == '\n') {
        ++line_;
        KeepRaw("\n");
        ++pos_;
        continue;
      }
      // A quote: doubled it stands for itself, else it closes the value.
      if (pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '"') {
        KeepRaw("\"");
        pos_ += 2;
        continue;
      }
      ++pos_;
      if (pos_ < bytes_.size() && bytes_[pos_] != ',' && !AtLineBreak()) {
        FailAtLine("%d 行目: 引用符（\"）で囲んだ値の後に余分な文字があります", line_);
      }
      return raw_;
    }
  }

  void KeepRaw(std::string_view part) {
    const std::size_t room = kRawKept - std::min(raw_.size(), kRawKept);
    raw_.append(part.substr(0, std::min(part.size(), room)));
    if (part.size() > room) rawCut_ = true;
  }

  // The value in CP932, cut to kLongestValue, with what became of characters CP932 lacks.
  std::string_view Decode(std::string_view raw, bool& cut, cp932::WritableCounts& counts) {
    cut = rawCut_ || raw.size() > kRawKept;
    rawCut_ = false;
    // A cut value is decoded from a start well inside what was kept, so that no character is
    // split; it still decodes to more than kLongestValue bytes.
    const std::size_t width = cut ? kRawKept / 2 : raw.size();
    decoded_.clear();
    if (encoding_ == Encoding::ShiftJis) {
      const std::string_view kept = cp932::CutToWidth(raw, width);
      // Every character must be one of the code page, as the whole file's encoding says.
      scratch_.clear();
      if (!cp932::AppendUtf8(kept, scratch_)) {
        FailAtLine("%d 行目: 文字コードが UTF-8 でも Shift-JIS でもありません", line_);
      }
      decoded_.assign(kept);
    } else {
      // The whole file is UTF-8, as it was checked to be.
      cp932::AppendWritable(CutUtf8(raw, width), decoded_, counts, cp932::Unwritable::Escape);
    }
    if (decoded_.size() > kLongestValue) {
      cut = true;
      return cp932::CutToWidth(decoded_, kLongestValue);
    }
    return std::string_view(decoded_);
  }

  // Steps over the comma after a value; false at the end of the record.
  bool NextValue() {
    if (pos_ < bytes_.size() && bytes_[pos_] == ',') {
      ++pos_;
      return true;
    }
    if (pos_ < bytes_.size()) SkipLineBreak();
    return false;
  }

  void ReadHeader(CsvTable& table) {
    do {
      const int line = line_;
      bool cut = false;
      cp932::WritableCounts counts;
      const auto title = Decode(ReadRaw(), cut, counts);
      if (cut || table.header.size() == kMostValues) {
        FailAtLine("%d 行目の見出しが長すぎます。釣果の CSV ファイルではありません", line);
      }
      table.header.emplace_back(TrimBlanks(title));
    } while (NextValue());
    const auto& titles = Titles();
    bool known = false;
    for (const auto& title : table.header) {
      if (std::find(titles.begin(), titles.end(), title) == titles.end()) continue;
      known = true;
      // Columns the catch log does not take may share a title: none of them is read.
      if (std::count(table.header.begin(), table.header.end(), title) > 1) {
        throw Failure(FormatText(Cp932("見出し「%s」が2つあります"), {title}));
      }
    }
    if (!known) {
      throw Failure(
          Cp932("1 行目に見出し（日付、天候、名称、サイズ、場所、メモ、画像名）がありません"));
    }
  }

  void ReadRecord(CsvTable& table) {
    Record record;
    record.line = line_;
    record.firstValue = firstFree_;
    do {
      const auto raw = ReadRaw();
      const int column = static_cast<int>(record.valueCount++);
      if (record.keptValues == kMostValues) {
        rawCut_ = false;
        continue;
      }
      bool cut = false;
      cp932::WritableCounts counts;
      const auto text = Decode(raw, cut, counts);
      if (cut && record.cutValue < 0) record.cutValue = column;
      const std::uint64_t bit = std::uint64_t{1} << column;
      if (counts.unwritable > 0) record.unwritableValues |= bit;
      if (counts.changed > 0) record.changedValues |= bit;
      table.AddValue(text);
      ++record.keptValues;
      ++firstFree_;
    } while (NextValue());
    table.records.push_back(record);
  }

  std::string_view bytes_;
  Encoding encoding_;
  const std::function<void(std::size_t, std::size_t)>& progress_;
  std::size_t pos_ = 0;
  std::size_t nextProgress_ = 0;
  int line_ = 1;
  std::size_t firstFree_ = 0;
  std::string raw_;
  bool rawCut_ = false;
  std::string decoded_;
  std::string scratch_;
};

}  // namespace

std::string_view CsvTable::Value(const Record& record, std::size_t column) const {
  if (column >= record.keptValues) return {};
  const std::size_t index = record.firstValue + column;
  const std::uint64_t start = index == 0 ? 0 : ends_[index - 1];
  return std::string_view(text_).substr(start, ends_[index] - start);
}

void CsvTable::AddValue(std::string_view text) {
  text_.append(text);
  ends_.push_back(text_.size());
}

CsvTable ReadCsv(std::string_view bytes,
                 const std::function<void(std::size_t done, std::size_t total)>& progress) {
  if (bytes.size() > kLargestFile) {
    throw Failure(Cp932("ファイルが大きすぎます（読み込めるのは 256 MB まで）"));
  }
  // Spreadsheets' "Unicode text" is UTF-16, which would otherwise be told of as a binary file.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    throw Failure(
        Cp932("UTF-16 の CSV ファイルは読めません。UTF-8 か Shift-JIS で保存し直してください"));
  }
  // NUL bytes mark a binary file, whatever else it holds.
  if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
    const auto lines =
        std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
    FailAtLine("%d 行目に NUL 文字があります。CSV ファイルではありません",
               static_cast<int>(lines) + 1);
  }
  Encoding encoding = Encoding::Utf8;
  if (bytes.starts_with(kByteOrderMark)) {
    bytes.remove_prefix(kByteOrderMark.size());
    if (!IsUtf8(bytes)) {
      throw Failure(Cp932("UTF-8 の印があるのに UTF-8 ではない文字があります"));
    }
  } else if (!IsUtf8(bytes)) {
    encoding = Encoding::ShiftJis;
  }
  return Parser(bytes, encoding, progress).Run();
}

CsvTable ReadCsvFile(std::string_view path,
                     const std::function<void(std::size_t done, std::size_t total)>& progress) {
  const auto systemPath = cp932::ToSystemName(path);
  struct stat status;
  if (systemPath && stat(systemPath->c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
      static_cast<std::uint64_t>(status.st_size) > kLargestFile) {
    throw Failure(
        FormatText(Cp932("ファイル %s は大きすぎます（読み込めるのは 256 MB まで）"), {path}));
  }
  const ByteBuffer bytes = files::ReadWholeFile(path, kLargestFile);
  return ReadCsv(bytes.View(), progress);
}

}  // namespace csv
