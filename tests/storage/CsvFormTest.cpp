#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "platform/JapaneseLocale.h"
#include "storage/CsvImport.h"
#include "storage/CsvReader.h"
#include "storage/CsvWriter.h"
#include "tests/storage/CatchLogFixture.h"
#include "tests/support/FailureText.h"

namespace {

using csv::Encoding;
using namespace std::string_literals;

std::string Utf8(const std::string& text) {
  return *cp932::ToUtf8(text);
}

// A catch log on a file of its own, with the stored empty structure (string fields 20 bytes).
class CsvTest : public testing::Test {
 protected:
  CsvTest() { OpenOn(store, folder.Path("log.xml")); }

  // The entries' texts as the grid shows them, an absent value as empty text.
  std::vector<csv::EntryTexts> Entries(const RecordStore& from) {
    std::vector<csv::EntryTexts> entries;
    for (int row = 0; row < from.EntryCount(); ++row) {
      csv::EntryTexts texts;
      for (std::size_t f = 0; f < texts.size(); ++f)
        texts[f] = from.RowFieldText(row, f).value_or("");
      entries.push_back(texts);
    }
    return entries;
  }

  // Reads the CSV text into an empty catch log as the import window adds its rows.
  std::vector<csv::EntryTexts> Imported(const std::string& bytes) {
    RecordStore empty{"cdsFish", StoredEmptyStructure()};
    OpenOn(empty, folder.Path("empty" + std::to_string(++imports_) + ".xml"));
    const csv::CsvTable table = csv::ReadCsv(bytes);
    const csv::ImportPlan plan = csv::CheckImport(table, empty);
    EXPECT_EQ(plan.problems, 0);
    for (std::size_t r = 0; r < table.records.size(); ++r) {
      if (plan.checks[r].verdict != csv::Verdict::Add) {
        ADD_FAILURE() << "line " << table.records[r].line << ": " << Utf8(plan.checks[r].problem);
        continue;
      }
      const auto texts = csv::EntryOf(plan, table, table.records[r]);
      AddEntry(empty, {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6]});
    }
    return Entries(empty);
  }

  TempFolder folder;
  RecordStore store{"cdsFish", StoredEmptyStructure()};
  int imports_ = 0;
};

TEST_F(CsvTest, ExportWritesTheGridColumnsWithQuotesOnlyWhereNeeded) {
  AddEntry(store, {"2005/06/12", Cp932("晴れ"), Cp932("鮎"), "21cm", "a,b", "say \"hi\"\r\nline 2",
                   "ayu01.jpeg"});
  AddEntry(store, {"2005/06/13", "", "", "", "", "", ""});
  const std::string header = "日付,天候,名称,サイズ,場所,メモ,画像名\r\n";
  const std::string rows =
      "2005/06/12,晴れ,鮎,21cm,\"a,b\",\"say \"\"hi\"\"\r\nline 2\",ayu01.jpeg\r\n"
      "2005/06/13,,,,,,\r\n";
  EXPECT_EQ(csv::MakeCsv(store, Encoding::Utf8).bytes, "\xEF\xBB\xBF" + header + rows);
  EXPECT_EQ(csv::MakeCsv(store, Encoding::ShiftJis).bytes, Cp932(header + rows));
}

TEST_F(CsvTest, ExportOfADateRangeKeepsTheEntriesWithinItsBounds) {
  for (const char* date : {"2005/06/11", "2005/06/12", "2005/06/20", "2005/06/21", ""})
    AddEntry(store, {date, "", date, "", "", "", ""});
  const csv::DayRange june12to20{*japanese_locale::ParseShortDate("2005/06/12"),
                                 *japanese_locale::ParseShortDate("2005/06/20")};
  const auto text = csv::MakeCsv(store, Encoding::ShiftJis, june12to20);
  EXPECT_EQ(text.entries, 2);
  EXPECT_EQ(text.bytes, Cp932("日付,天候,名称,サイズ,場所,メモ,画像名\r\n") +
                            "2005/06/12,,2005/06/12,,,,\r\n2005/06/20,,2005/06/20,,,,\r\n");
  EXPECT_EQ(csv::MakeCsv(store, Encoding::ShiftJis).entries, 5);
}

TEST_F(CsvTest, ExportOfBytesThatAreNoCharacterFailsInUtf8AndNamesTheEntry) {
  AddEntry(store, {"2005/06/12", "", "", "", "", "", ""});
  AddEntry(store, {"2005/06/12", "", "", "", "", "\x81", ""});  // a lead byte alone
  EXPECT_EQ(FailureText([&] { csv::MakeCsv(store, Encoding::Utf8); }),
            Cp932("2 件目のメモに UTF-8 で書けない文字があります。Shift-JIS で書き出してください"));
  EXPECT_EQ(csv::MakeCsv(store, Encoding::ShiftJis).entries, 2);
}

TEST_F(CsvTest, ExportReplacesAFileWholeAndKeepsItsMode) {
  folder.Write("out.csv", "old");
  chmod(folder.Path("out.csv").c_str(), 0640);
  csv::WriteCsvFile(folder.Path("out.csv"), "new");
  EXPECT_EQ(folder.Read("out.csv"), "new");
  struct stat status;
  ASSERT_EQ(stat(folder.Path("out.csv").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  for (const auto& name : folder.Names())
    EXPECT_EQ(name.find(".saving"), std::string::npos);
}

// Every character of the code page, in memos of at most 200 bytes, and memos with the
// characters CSV treats specially.
std::vector<CatchEntry> EveryCharacterEntries() {
  std::vector<std::string> characters;
  for (unsigned b = 1; b < 256; ++b) {
    const std::string c(1, static_cast<char>(b));
    if (!cp932::IsLeadByte(static_cast<unsigned char>(b)) && cp932::ToUtf8(c)) {
      characters.push_back(c);
    }
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string c{static_cast<char>(lead), static_cast<char>(trail)};
      if (cp932::IsLeadByte(static_cast<unsigned char>(lead)) && cp932::ToUtf8(c)) {
        characters.push_back(c);
      }
    }
  }
  std::vector<CatchEntry> entries{
      {"2005/06/12", "a,b", "\"q\"", "1\r\n2", "", "line 1\r\nline 2\nline 3\r", "x.jpeg"},
      {"0001/01/01", "", "", "", "", "\"\",,\r\n\"", ""},
      {"", "", Cp932("日付のない釣果"), "", "", "", ""},
      {"9999/12/31", Cp932("全角の天気です"), Cp932("イワナ"), Cp932("３０センチ"), Cp932("奥只見"),
       Cp932("釣れた、\"大物\""), Cp932("画像.jpeg")},
  };
  std::string memo;
  for (const auto& c : characters) {
    if (memo.size() + c.size() > 200) {
      entries.push_back({"2004/06/08", "", "", "", "", memo, ""});
      memo.clear();
    }
    memo += c;
  }
  entries.push_back({"2004/06/08", "", "", "", "", memo, ""});
  return entries;
}

// The text as it comes back from UTF-8: a character with two codes in the code page comes
// back as the code the converter writes it with.
std::string ThroughUtf8(const std::string& text) {
  return *cp932::FromUtf8(*cp932::ToUtf8(text));
}

TEST_F(CsvTest, ExportThenImportGivesTheSameEntriesInBothEncodings) {
  const auto entries = EveryCharacterEntries();
  for (const auto& entry : entries)
    AddEntry(store, entry);
  const auto stored = Entries(store);

  EXPECT_EQ(Imported(csv::MakeCsv(store, Encoding::ShiftJis).bytes), stored);

  auto canonical = stored;
  for (auto& entry : canonical)
    entry[5] = ThroughUtf8(entry[5]);
  EXPECT_EQ(Imported(csv::MakeCsv(store, Encoding::Utf8).bytes), canonical);
}

struct HostileCase {
  const char* what;
  std::string bytes;
  const char* failure;  // UTF-8; the start of the message
};

TEST(CsvReaderTest, InputThatIsNoCsvTextFailsWithAMessage) {
  const std::string header = "日付,天候,名称,サイズ,場所,メモ,画像名\r\n";
  const std::vector<HostileCase> cases{
      {"empty", "", "ファイルに見出しも釣果もありません"},
      {"blank lines only", "\r\n\n\r", "ファイルに見出しも釣果もありません"},
      {"NUL in a value", header + "2005/06/12,a\0b,,,,,\r\n"s, "2 行目に NUL 文字があります"},
      {"NUL in quotes", header + "2005/06/12,\"a\0b\",,,,,\r\n"s, "2 行目に NUL 文字があります"},
      {"binary", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "3 行目に NUL 文字があります"},
      {"quote left open", header + "2005/06/12,\"open\r\n2005/06/13,,,,,,\r\n",
       "2 行目で始まる引用符（\"）が閉じられていません"},
      {"text after a closing quote", header + "2005/06/12,\"a\"b,,,,,\r\n",
       "2 行目: 引用符（\"）で囲んだ値の後に余分な文字があります"},
      {"neither encoding", Cp932(header) + "2005/06/12,\x81\x20,,,,,\r\n",
       "2 行目: 文字コードが UTF-8 でも Shift-JIS でもありません"},
      {"mark without UTF-8", "\xEF\xBB\xBF" + header + "\x82\xA0\r\n",
       "UTF-8 の印があるのに UTF-8 ではない文字があります"},
      {"UTF-16", "\xFF\xFE\xE5\x65\xD8\x4E\r\0\n\0"s, "UTF-16 の CSV ファイルは読めません"},
      {"no known title", "a,b,c\r\n1,2,3\r\n", "1 行目に見出し"},
      {"title twice", "日付,名称,名称\r\n", "見出し「名称」が2つあります"},
      {"a 16 MB header line", std::string(16u << 20, 'x'), "1 行目の見出しが長すぎます"},
      {"too many titles", std::string(200, ',') + "日付\r\n", "1 行目の見出しが長すぎます"},
      {"a file beyond the limit", std::string(csv::kLargestFile + 1, 'x'),
       "ファイルが大きすぎます"},
  };
  for (const auto& c : cases) {
    const std::string message = FailureText([&] { csv::ReadCsv(c.bytes); });
    EXPECT_TRUE(message.starts_with(Cp932(c.failure))) << c.what << ": " << Utf8(message);
  }
}

struct RowCase {
  const char* what;
  std::string row;      // UTF-8, under the header of the grid's titles
  const char* verdict;  // "add", "duplicate" or the problem (UTF-8)
};

TEST_F(CsvTest, EveryRowIsCheckedAgainstTheLogAndTheInputLimits) {
  AddEntry(store, {"2005/06/12", "", Cp932("鮎"), "", "", "", ""});
  AddEntry(store, {"2005/06/12", "", Cp932("鮎"), "", "", "", ""});
  const std::vector<RowCase> cases{
      {"plain", "2005/06/13,晴れ,鮎,21cm,川,メモ,a.jpeg", "add"},
      {"one-digit month and day", "2005/6/3,,,,,,", "add"},
      {"held by the log", "2005/06/12,,鮎,,,,", "duplicate"},
      {"held as the log would keep it", "2005/6/12,,鮎   ,,,,", "duplicate"},
      {"a third copy", "2005/06/12,,鮎,,,,", "add"},
      {"no date", ",,ウグイ,,,,", "add"},
      {"an empty row", ",,,,,,", "空の行です"},
      {"blanks the log would drop", ",   ,,,,,", "空の行です"},
      {"no date but words", "yesterday,,,,,,", "日付「yesterday」は日付ではありません"},
      {"no such day", "2005/02/30,,,,,,", "日付「2005/02/30」は日付ではありません"},
      {"weather at 20 bytes", "2005/06/12,あいうえおかきくけこ,,,,,", "add"},
      {"weather over 20 bytes", "2005/06/12,あいうえおかきくけこa,,,,,",
       "天候が 20 バイトを超えています"},
      {"name over the file's 20 bytes", "2005/06/12,,123456789012345678901,,,,",
       "名称が 20 バイトを超えています"},
      {"size over 10 bytes", "2005/06/12,,,12345678901,,,", "サイズが 10 バイトを超えています"},
      {"memo over 200 bytes", "2005/06/12,,,,,\"" + std::string(199, 'm') + "\r\n\",",
       "メモが 200 バイトを超えています"},
      {"a character CP932 lacks", "2005/06/12,,🐟,,,,", "名称に Shift-JIS で書けない文字があります"},
      {"too few values", "2005/06/12,,", "値が 3 個あります（見出しは 7 個）"},
      {"too many values", "2005/06/12,,,,,,,x", "値が 8 個あります（見出しは 7 個）"},
  };
  std::string file = "\xEF\xBB\xBF日付,天候,名称,サイズ,場所,メモ,画像名\r\n";
  for (const auto& c : cases)
    file += c.row + "\r\n";
  const auto table = csv::ReadCsv(file);
  ASSERT_EQ(table.records.size(), cases.size());
  const auto plan = csv::CheckImport(table, store);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& check = plan.checks[i];
    const std::string expected = cases[i].verdict;
    if (expected == "add") {
      EXPECT_EQ(check.verdict, csv::Verdict::Add) << cases[i].what << ": " << Utf8(check.problem);
    } else if (expected == "duplicate") {
      EXPECT_EQ(check.verdict, csv::Verdict::Duplicate) << cases[i].what;
    } else {
      EXPECT_EQ(check.verdict, csv::Verdict::Problem) << cases[i].what;
      EXPECT_EQ(Utf8(check.problem), expected) << cases[i].what;
    }
  }
}

TEST_F(CsvTest, ColumnsMatchByTitleInAnyOrderAndUnknownColumnsMustBeEmpty) {
  const std::string file =
      "画像名 , メモ,備考,日付\n"
      "a.jpeg,\"two\nlines\",,2005/06/12\n"
      "b.jpeg,,kept?,2005/06/13\n";
  const auto table = csv::ReadCsv(file);
  ASSERT_EQ(table.records.size(), 2u);
  EXPECT_EQ(table.records[1].line, 4);
  const auto plan = csv::CheckImport(table, store);
  EXPECT_EQ(plan.checks[0].verdict, csv::Verdict::Add);
  EXPECT_EQ(csv::EntryOf(plan, table, table.records[0]),
            (csv::EntryTexts{"2005/06/12", "", "", "", "", "two\nlines", "a.jpeg"}));
  EXPECT_EQ(Utf8(plan.checks[1].problem), "知らない列「備考」に値があります");
}

TEST_F(CsvTest, AProblemNamesOneUnknownColumnHoweverManyHoldValues) {
  std::string header = "日付";
  std::string row = "2005/06/12";
  for (int c = 0; c < 60; ++c) {
    header += "," + std::string(500, 'a') + std::to_string(c);
    row += ",x";
  }
  const auto table = csv::ReadCsv(header + "\r\n" + row + "\r\n");
  const auto plan = csv::CheckImport(table, store);
  EXPECT_EQ(Utf8(plan.checks[0].problem),
            "知らない列「" + std::string(40, 'a') + "」に値があります");
}

TEST_F(CsvTest, EncodingIsToldApartByContent) {
  const std::string body = "日付,名称\r\n2005/06/12,鮎\r\n";
  for (const auto& [bytes, encoding] :
       std::vector<std::pair<std::string, Encoding>>{{"\xEF\xBB\xBF" + body, Encoding::Utf8},
                                                     {body, Encoding::Utf8},
                                                     {Cp932(body), Encoding::ShiftJis}}) {
    const auto table = csv::ReadCsv(bytes);
    EXPECT_EQ(table.encoding, encoding);
    ASSERT_EQ(table.records.size(), 1u);
    EXPECT_EQ(table.Value(table.records[0], 1), Cp932("鮎"));
  }
}

TEST_F(CsvTest, AHugeValueCostsNoMoreThanItsStartAndIsTooLong) {
  const std::string file = "日付,メモ\r\n2005/06/12,\"" + std::string(16u << 20, 'm') + "\"\r\n" +
                           "2005/06/13," + std::string(16u << 20, 'n') + "\r\n";
  const auto table = csv::ReadCsv(file);
  ASSERT_EQ(table.records.size(), 2u);
  for (const auto& record : table.records) {
    EXPECT_EQ(record.cutValue, 1);
    EXPECT_EQ(table.Value(record, 1).size(), csv::kLongestValue);
  }
  const auto plan = csv::CheckImport(table, store);
  EXPECT_EQ(Utf8(plan.checks[0].problem), "メモが 200 バイトを超えています");
}

TEST_F(CsvTest, ALogWithoutOneOfTheFieldsCannotTakeAnImport) {
  std::string document = CatchLogDocument("");
  const std::string place = "<FIELD attrname=\"Place\" fieldtype=\"string\" WIDTH=\"20\"/>";
  document.erase(document.find(place), place.size());
  const RecordStore withoutPlace{"cdsFish", document};
  const auto table = csv::ReadCsv("日付\r\n2005/06/12\r\n");
  EXPECT_EQ(Utf8(FailureText([&] { csv::CheckImport(table, withoutPlace); })),
            "この釣果データには「場所」の欄がないため、読み込めません");
  EXPECT_EQ(csv::CheckImport(table, store).additions, 1);
}

}  // namespace
