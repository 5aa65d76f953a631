/*
 * Checks CSV export and import of the catch log. Export is MakeCsv: the grid's seven columns in
 * Shift-JIS, or in UTF-8 after a byte order mark. Values that could start a spreadsheet formula
 * are written as guarded formulas. Import takes three steps: ReadCsv splits the bytes into a
 * table, CheckImport gives each record a verdict against a store, and EntryOf turns an added
 * record into seven texts for AddEntry. The CsvTest fixture opens its store on a file in a fresh
 * temporary folder, and Imported replays an export into a log of its own, so round trips compare
 * whole entry lists.
 */
#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "platform/JapaneseLocale.h"
#include "storage/CsvFormula.h"
#include "storage/CsvImport.h"
#include "storage/CsvReader.h"
#include "storage/CsvWriter.h"
#include "tests/storage/CatchLogFixture.h"
#include "tests/support/FailureText.h"

namespace {

using csv::Encoding;
using namespace std::string_literals;

// Turns CP932 text into UTF-8 so messages can be compared with, and printed as, the UTF-8 literals
// of these tests; the text is expected to convert.
std::string Utf8(const std::string& text) {
  return *cp932::ToUtf8(text);
}

// A catch log on a file of its own, with the stored empty structure (string fields 20 bytes).
class CsvTest : public testing::Test {
 protected:
  // Each TEST_F thus starts on an empty log at log.xml in its own folder.
  CsvTest() { OpenOn(store, folder.Path("log.xml")); }

  // The entries' texts as the grid shows them, an absent value as empty text.
  std::vector<csv::EntryTexts> Entries(const RecordStore& from) {
    // Reads every row field by field in the grid's order; value_or("") makes an absent value and
    // an empty one compare equal.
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
    // Each import gets a new file, empty1.xml then empty2.xml, so a second import in one test
    // starts empty; on a shared log its rows would meet the first import's and be judged
    // duplicates.
    RecordStore empty{"cdsFish", StoredEmptyStructure()};
    OpenOn(empty, folder.Path("empty" + std::to_string(++imports_) + ".xml"));
    const csv::CsvTable table = csv::ReadCsv(bytes);
    const csv::ImportPlan plan = csv::CheckImport(table, empty);
    // A round trip must give no problem rows at all.
    EXPECT_EQ(plan.problems, 0);
    for (std::size_t r = 0; r < table.records.size(); ++r) {
      // A record judged Duplicate or Problem fails the test with its line and reason and is left
      // out, so the returned list is also shorter than expected.
      if (plan.checks[r].verdict != csv::Verdict::Add) {
        ADD_FAILURE() << "line " << table.records[r].line << ": "
                      << Utf8(plan.checks[r].explanation);
        continue;
      }
      // EntryOf places the values by their column titles into the grid's seven positions.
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
  // The place holds a comma and the memo holds quotes and a CR LF, which are the three things that
  // need quoting.
  AddEntry(store, {"2005/06/12", Cp932("晴れ"), Cp932("鮎"), "21cm", "a,b", "say \"hi\"\r\nline 2",
                   "ayu01.jpeg"});
  AddEntry(store, {"2005/06/13", "", "", "", "", "", ""});
  const std::string header = "日付,天候,名称,サイズ,場所,メモ,画像名\r\n";
  const std::string rows =
      "2005/06/12,晴れ,鮎,21cm,\"a,b\",\"say \"\"hi\"\"\r\nline 2\",ayu01.jpeg\r\n"
      "2005/06/13,,,,,,\r\n";
  // Only the fields holding a comma, quote or line break are quoted, with inner quotes doubled;
  // the all-empty entry becomes six commas.
  EXPECT_EQ(csv::MakeCsv(store, Encoding::Utf8).bytes, "\xEF\xBB\xBF" + header + rows);
  EXPECT_EQ(csv::MakeCsv(store, Encoding::ShiftJis).bytes, Cp932(header + rows));
}

TEST_F(CsvTest, ExportOfADateRangeKeepsTheEntriesWithinItsBounds) {
  // The date is also put in the name, so the rows written show which entries passed; the last one
  // has no date.
  for (const char* date : {"2005/06/11", "2005/06/12", "2005/06/20", "2005/06/21", ""})
    AddEntry(store, {date, "", date, "", "", "", ""});
  const csv::DayRange june12to20{*japanese_locale::ParseShortDate("2005/06/12"),
                                 *japanese_locale::ParseShortDate("2005/06/20")};
  // The range keeps both bounds: 06/12 and 06/20 are in, 06/11, 06/21 and the dateless entry are
  // out, giving 2 of 5.
  const auto text = csv::MakeCsv(store, Encoding::ShiftJis, june12to20);
  EXPECT_EQ(text.entries, 2);
  EXPECT_EQ(text.bytes, Cp932("日付,天候,名称,サイズ,場所,メモ,画像名\r\n") +
                            "2005/06/12,,2005/06/12,,,,\r\n2005/06/20,,2005/06/20,,,,\r\n");
  EXPECT_EQ(csv::MakeCsv(store, Encoding::ShiftJis).entries, 5);
}

TEST_F(CsvTest, ExportOfBytesThatAreNoCharacterFailsInUtf8AndNamesTheEntry) {
  AddEntry(store, {"2005/06/12", "", "", "", "", "", ""});
  AddEntry(store, {"2005/06/12", "", "", "", "", "\x81", ""});  // a lead byte alone
  // Entries are counted from 1, so the second entry is named as "2 件目".
  EXPECT_EQ(FailureText([&] { csv::MakeCsv(store, Encoding::Utf8); }),
            Cp932("2 件目のメモに UTF-8 で書けない文字があります。Shift-JIS で書き出してください"));
  // Shift-JIS export writes the stored bytes as they are, so the same log exports both entries.
  EXPECT_EQ(csv::MakeCsv(store, Encoding::ShiftJis).entries, 2);
}

TEST_F(CsvTest, ExportReplacesAFileWholeAndKeepsItsMode) {
  // The old file's mode 0640 must survive the replacement, and no name containing ".saving" may be
  // left in the folder.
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

// A memo as the import stores it: a line feed alone becomes the memo input's CR LF.
std::string WithCrLf(const std::string& memo) {
  // Puts a CR before every LF not already preceded by one; a lone CR is left alone, e.g.
  // "a\nb\r\nc\r" becomes "a\r\nb\r\nc\r".
  std::string lines;
  for (std::size_t pos = 0; pos < memo.size(); ++pos) {
    if (memo[pos] == '\n' && (pos == 0 || memo[pos - 1] != '\r')) lines += '\r';
    lines += memo[pos];
  }
  return lines;
}

// Every character of the code page, in memos of at most 200 bytes, and memos with the
// characters CSV treats specially.
std::vector<CatchEntry> EveryCharacterEntries() {
  // Single bytes 1 to 255 that are no lead byte and convert to UTF-8; byte 0 is left out.
  std::vector<std::string> characters;
  for (unsigned b = 1; b < 256; ++b) {
    const std::string c(1, static_cast<char>(b));
    if (!cp932::IsLeadByte(static_cast<unsigned char>(b)) && cp932::ToUtf8(c)) {
      characters.push_back(c);
    }
  }
  // Two-byte codes: every lead byte with a trail from 0x40 to 0xFC, kept where the pair converts.
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string c{static_cast<char>(lead), static_cast<char>(trail)};
      if (cp932::IsLeadByte(static_cast<unsigned char>(lead)) && cp932::ToUtf8(c)) {
        characters.push_back(c);
      }
    }
  }
  // Values CSV treats specially, a dateless entry, and the earliest and latest dates the grid
  // shows.
  std::vector<CatchEntry> entries{
      {"2005/06/12", "a,b", "\"q\"", "1\r\n2", "", "line 1\r\nline 2\nline 3\r", "x.jpeg"},
      {"0001/01/01", "", "", "", "", "\"\",,\r\n\"", ""},
      {"", "", Cp932("日付のない釣果"), "", "", "", ""},
      {"9999/12/31", Cp932("全角の天気です"), Cp932("イワナ"), Cp932("３０センチ"), Cp932("奥只見"),
       Cp932("釣れた、\"大物\""), Cp932("画像.jpeg")},
  };
  // Packs the characters into memos: a new memo starts when the next character would take the
  // stored form past 200 bytes. A LF counts as two bytes there because the import stores it as CR
  // LF.
  std::string memo;
  for (const auto& c : characters) {
    if (WithCrLf(memo + c).size() > 200) {  // as the import stores it
      entries.push_back({"2004/06/08", "", "", "", "", memo, ""});
      memo.clear();
    }
    memo += c;
  }
  // The last, partly filled memo is added once the loop ends.
  entries.push_back({"2004/06/08", "", "", "", "", memo, ""});
  return entries;
}

// The text as it comes back from UTF-8: a character with two codes in the code page comes
// back as the code the converter writes it with.
std::string ThroughUtf8(const std::string& text) {
  // Both conversions are expected to succeed for characters taken from the code page.
  return *cp932::FromUtf8(*cp932::ToUtf8(text));
}

TEST_F(CsvTest, ExportThenImportGivesTheSameEntriesInBothEncodings) {
  const auto entries = EveryCharacterEntries();
  for (const auto& entry : entries)
    AddEntry(store, entry);
  // The expected entries are the stored ones with their memos in the form the import gives back.
  auto stored = Entries(store);
  for (auto& entry : stored)
    entry[5] = WithCrLf(entry[5]);

  EXPECT_EQ(Imported(csv::MakeCsv(store, Encoding::ShiftJis).bytes), stored);

  // From UTF-8 a character with two CP932 codes can only come back as one of them, so that memo is
  // compared in the converter's form.
  auto canonical = stored;
  for (auto& entry : canonical)
    entry[5] = ThroughUtf8(entry[5]);
  EXPECT_EQ(Imported(csv::MakeCsv(store, Encoding::Utf8).bytes), canonical);
}

TEST_F(CsvTest, FormulaLikeValuesAreExportedAsTextAndComeBackValueForValue) {
  // The first characters =, +, -, @, tab and CR trigger guarding; "a=1" and " =1" do not, and the
  // full-width ＝ is a case of its own.
  std::vector<std::string> memos{"=1+1",
                                 "+81 3 1234",
                                 "-5",
                                 "@SUM(A1:A2)",
                                 "\tx",
                                 "\r\nx",
                                 "=HYPERLINK(\"http://x\",\"y\")",
                                 "=\"=x\"",
                                 "a=1",
                                 " =1",
                                 Cp932("＝全角"),
                                 "",
                                 "=" + std::string(199, '"'),
                                 "-"};
  // "-" plus 99 CR LFs plus "x" makes 1 + 198 + 1 = 200 bytes, the memo limit.
  for (int line = 0; line < 99; ++line)
    memos.back() += "\r\n";  // 200 bytes, each line break a formula's part
  memos.back() += "x";
  for (const auto& memo : memos)
    AddEntry(store, {"2005/06/12", "-", "+", "@", "=", memo, "=x.jpeg"});
  const std::string bytes = csv::MakeCsv(store, Encoding::ShiftJis).bytes;
  // A guarded value is ="…" inside CSV quotes, so "-" is written as "=""-""" with each quote
  // doubled once more.
  EXPECT_NE(bytes.find("2005/06/12,\"=\"\"-\"\"\",\"=\"\"+\"\"\",\"=\"\"@\"\"\",\"=\"\"=\"\"\","
                       "\"=\"\"=1+1\"\"\",\"=\"\"=x.jpeg\"\"\"\r\n"),
            std::string::npos);
  // A value whose trigger character is not first stays plain.
  EXPECT_NE(bytes.find(",a=1,"), std::string::npos);
  auto stored = Entries(store);
  for (auto& entry : stored)
    entry[5] = WithCrLf(entry[5]);
  // Both encodings must give back every value exactly as stored.
  EXPECT_EQ(Imported(bytes), stored);
  EXPECT_EQ(Imported(csv::MakeCsv(store, Encoding::Utf8).bytes), stored);
}

TEST(CsvFormulaTest, GuardedValuesAreFormulasASpreadsheetShowsAsTheValue) {
  // CR and LF become CHAR(13) and CHAR(10) joined by &; quotes are doubled inside a string
  // literal; 300 x's after "=" are split into a literal of 255 characters ("=" plus 254 x) and one
  // of 46.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"=1+1", "=\"=1+1\""},
      {"-a\r\nb\n", "=\"-a\"&CHAR(13)&CHAR(10)&\"b\"&CHAR(10)"},
      {"\rx", "=CHAR(13)&\"x\""},
      {"@\"q\"", "=\"@\"\"q\"\"\""},
      {"=" + std::string(300, 'x'),
       "=\"=" + std::string(254, 'x') + "\"&\"" + std::string(46, 'x') + "\""},
  };
  for (const auto& [value, expected] : cases) {
    std::string guarded;
    csv::AppendFormulaGuarded(value, guarded);
    EXPECT_EQ(guarded, expected);
    EXPECT_EQ(csv::FormulaUnguarded(guarded), value) << guarded;
  }
  // Mixes two-byte CP932 with 300 quotes across the piece limit; only the round trip is checked,
  // not the exact form.
  const std::string wide = "=" + Cp932(std::string(300, 'x') + "あ") + std::string(300, '"');
  std::string guarded;
  csv::AppendFormulaGuarded(wide, guarded);
  EXPECT_EQ(csv::FormulaUnguarded(guarded), wide);
  // Texts not in the guarded form unguard to nullopt: a literal not starting with =, an open
  // quote, a trailing &, text after a literal, a bare formula, plain text, a lone = and a CHAR
  // piece first.
  for (const char* other :
       {"=\"plain\"", "=\"=open", "=\"=a\"&", "=\"=a\"b", "=1+1", "x", "=", "=CHAR(9)&\"=\""})
    EXPECT_EQ(csv::FormulaUnguarded(other), std::nullopt) << other;
}

// A byte string ReadCsv must refuse, and the message it must start with.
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
    // Only the start of the message is compared, after converting the UTF-8 literal to CP932.
    const std::string message = FailureText([&] { csv::ReadCsv(c.bytes); });
    EXPECT_TRUE(message.starts_with(Cp932(c.failure))) << c.what << ": " << Utf8(message);
  }
}

// A data row under the grid's titles and the verdict CheckImport must give it.
struct RowCase {
  const char* what;
  std::string row;      // UTF-8, under the header of the grid's titles
  const char* verdict;  // "add", "duplicate" or the problem (UTF-8)
};

TEST_F(CsvTest, EveryRowIsCheckedAgainstTheLogAndTheInputLimits) {
  // Two identical entries in the log: each one absorbs one matching row, so two rows are
  // duplicates and a third copy is added.
  AddEntry(store, {"2005/06/12", "", Cp932("鮎"), "", "", "", ""});
  AddEntry(store, {"2005/06/12", "", Cp932("鮎"), "", "", "", ""});
  // Byte limits count CP932: ten hiragana are 20 bytes and fit, one more letter makes 21; 199 m's
  // plus CR LF make a 201-byte memo.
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
  // The byte order mark makes this UTF-8, and the rows follow the cases' order, so record i
  // answers case i.
  std::string file = "\xEF\xBB\xBF日付,天候,名称,サイズ,場所,メモ,画像名\r\n";
  for (const auto& c : cases)
    file += c.row + "\r\n";
  const auto table = csv::ReadCsv(file);
  ASSERT_EQ(table.records.size(), cases.size());
  const auto plan = csv::CheckImport(table, store);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& check = plan.checks[i];
    const std::string expected = cases[i].verdict;
    // The explanation is compared only for problems; for additions it is printed on failure.
    if (expected == "add") {
      EXPECT_EQ(check.verdict, csv::Verdict::Add)
          << cases[i].what << ": " << Utf8(check.explanation);
    } else if (expected == "duplicate") {
      EXPECT_EQ(check.verdict, csv::Verdict::Duplicate) << cases[i].what;
    } else {
      EXPECT_EQ(check.verdict, csv::Verdict::Problem) << cases[i].what;
      EXPECT_EQ(Utf8(check.explanation), expected) << cases[i].what;
    }
  }
}

// A row under three titles, its verdict and explanation, and, for an added row, the texts stored.
struct ImportCase {
  const char* what;
  std::string row;          // UTF-8, under the titles 日付,名称,場所
  const char* verdict;      // "add" or "problem"
  const char* explanation;  // UTF-8
  std::string date;         // the texts stored, for a row added
  std::string name;
  std::string place;
};

TEST_F(CsvTest, DatesAndCharactersAreReadAsTheirWritersMeantThemOrRefusedWithTheReason) {
  // A row can be added with an explanation: the one that tells of characters changed to their
  // Shift-JIS look-alikes.
  const char* changedPlace = "場所の文字を Shift-JIS の同じ形の文字にしました";
  const std::vector<ImportCase> cases{
      {"ISO", "2005-06-14,,", "add", "", "2005/06/14"},
      {"ISO with a time", "2005-06-14 00:00:00,,", "add", "", "2005/06/14"},
      {"ISO with T and a zone", "2005-06-14T10:30:15.5+09:00,,", "add", "", "2005/06/14"},
      {"kanji", "2005年6月15日,,", "add", "", "2005/06/15"},
      {"kanji with a time", "2005年6月15日 7:05,,", "add", "", "2005/06/15"},
      {"dots", "2005.6.12,,", "add", "", "2005/06/12"},
      {"blanks around", " 2005/6/3 ,,", "add", "", "2005/06/03"},
      {"four digits below 1000", "0999/01/01,,", "add", "", "0999/01/01"},
      {"two-digit year", "05/06/12,,", "problem",
       "日付「05/06/12」は年が 4 桁で書かれていません（西暦の年を 4 桁で書いてください）"},
      {"two-digit year, kanji", "05年6月15日,,", "problem",
       "日付「05年6月15日」は年が 4 桁で書かれていません（西暦の年を 4 桁で書いてください）"},
      {"three-digit year", "999-1-1,,", "problem",
       "日付「999-1-1」は年が 4 桁で書かれていません（西暦の年を 4 桁で書いてください）"},
      {"year last", "06/12/2005,,", "problem", "日付「06/12/2005」は年・月・日の順ではありません"},
      {"mixed separators", "2005-06/12,,", "problem", "日付「2005-06/12」は日付ではありません"},
      {"no such month", "2005-13-01,,", "problem", "日付「2005-13-01」は日付ではありません"},
      {"year 0", "0000/01/01,,", "problem", "日付「0000/01/01」は日付ではありません"},
      {"words after", "2005/06/12 morning,,", "problem",
       "日付「2005/06/12 morning」は日付ではありません"},
      {"no time after T", "2005-06-12T,,", "problem", "日付「2005-06-12T」は日付ではありません"},
      {"a bad time", "2005-06-12 25:00,,", "problem",
       "日付「2005-06-12 25:00」は日付ではありません"},
      {"wave dash", "2005/06/12,,霞ヶ浦〜北浦", "add", changedPlace, "2005/06/12", "",
       "霞ヶ浦～北浦"},
      {"JIS pairs", "2005/06/12,,−‖—¢£¬¦", "add", changedPlace, "2005/06/12", "", "－∥―￠￡￢￤"},
      {"yen and overline", "2005/06/12,,¥‾", "add", changedPlace, "2005/06/12", "", "￥￣"},
      {"own characters kept", "2005/06/12,～－,", "add", "", "2005/06/12", "～－"},
      {"no counterpart, every column named", "2005/06/12,🐟〜,한국", "problem",
       "名称に Shift-JIS で書けない文字があります、場所に Shift-JIS で書けない文字があります"},
      {"changed beside a problem", "05/06/12,〜,〜", "problem",
       "日付「05/06/12」は年が 4 桁で書かれていません（西暦の年を 4 桁で書いてください）、"
       "名称、場所の文字を Shift-JIS の同じ形の文字にしました"},
  };
  // With only three titles, the name lands at position 2 and the place at position 4 of the entry
  // texts.
  std::string file = "日付,名称,場所\r\n";
  for (const auto& c : cases)
    file += c.row + "\r\n";
  const auto table = csv::ReadCsv(file);
  ASSERT_EQ(table.records.size(), cases.size());
  const auto plan = csv::CheckImport(table, store);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    const auto& check = plan.checks[i];
    // Any verdict other than Add counts as a problem here.
    EXPECT_EQ(check.verdict == csv::Verdict::Add ? "add" : "problem", std::string(c.verdict))
        << c.what;
    EXPECT_EQ(Utf8(check.explanation), c.explanation) << c.what;
    if (check.verdict != csv::Verdict::Add) continue;
    const auto texts = csv::EntryOf(plan, table, table.records[i]);
    EXPECT_EQ(texts[0], c.date) << c.what;
    EXPECT_EQ(Utf8(texts[2]), c.name) << c.what;
    EXPECT_EQ(Utf8(texts[4]), c.place) << c.what;
  }
  // A value with a character CP932 lacks is kept for the preview to show as it is.
  const auto& refused = table.records[22];
  // Record 22 is the refused row; its value already shows 〜 as ～ while 🐟 stays as it is for the
  // preview.
  EXPECT_EQ(cp932::ToSystemName(table.Value(refused, 1)), "🐟～");
  EXPECT_EQ(cp932::ToSystemName(table.Value(refused, 2)), "한국");
}

TEST_F(CsvTest, ColumnsMatchByTitleInAnyOrderAndOtherColumnsAreLeftOutAndNamed) {
  // A spreadsheet's row numbers without a title, a column the log has none for, titles meant
  // for a column, and a column of nothing.
  const std::string file =
      ",画像名 , メモ,水温,魚名,サイズ（cm）,日付,Name,空\n"
      "0,a.jpeg,\"two\nlines\",18.5,ヤマメ,21,2005-06-12,,\n"
      "1,b.jpeg,,,,,2005/06/13,x,\n";
  const auto table = csv::ReadCsv(file);
  ASSERT_EQ(table.records.size(), 2u);
  EXPECT_EQ(table.records[1].line, 4);
  const auto plan = csv::CheckImport(table, store);
  EXPECT_EQ(plan.additions, 2);
  // The memo's lone LF is stored as CR LF.
  EXPECT_EQ(csv::EntryOf(plan, table, table.records[0]),
            (csv::EntryTexts{"2005/06/12", "", "", "", "", "two\r\nlines", "a.jpeg"}));
  // The untitled column is named by its position, a column with a title but no values is left out
  // silently, and each title resembling a field gets a hint to rename it.
  EXPECT_EQ(Utf8(plan.leftOutColumns),
            "次の列は釣果にない列のため読み込みません: 1 列目（見出しなし）、「水温」、「魚名」、"
            "「サイズ（cm）」、「Name」。"
            "「魚名」が名称の列なら、見出しを「名称」に直して読み込み直してください。"
            "「サイズ（cm）」がサイズの列なら、見出しを「サイズ」に直して読み込み直してください。"
            "「Name」が名称の列なら、見出しを「名称」に直して読み込み直してください。");
}

TEST_F(CsvTest, TheLeftOutColumnsAreNamedUpToTenAndTheRestCounted) {
  std::string header = "日付";
  std::string row = "2005/06/12";
  // Sixty 500-byte titles: the message names ten, each shortened to 40 characters, and counts the
  // other 50.
  for (int c = 0; c < 60; ++c) {
    header += "," + std::string(500, 'a') + std::to_string(c);
    row += ",x";
  }
  const auto table = csv::ReadCsv(header + "\r\n" + row + "\r\n");
  const auto plan = csv::CheckImport(table, store);
  EXPECT_EQ(plan.additions, 1);
  std::string named;
  for (int c = 0; c < 10; ++c)
    named += std::string(c ? "、" : "") + "「" + std::string(40, 'a') + "」";
  EXPECT_EQ(Utf8(plan.leftOutColumns),
            "次の列は釣果にない列のため読み込みません: " + named + " ほか 50 列。");
}

TEST_F(CsvTest, EncodingIsToldApartByContent) {
  const std::string body = "日付,名称\r\n2005/06/12,鮎\r\n";
  // Either UTF-8 form is read as UTF-8 and CP932 bytes as Shift-JIS; Value gives CP932 text in
  // every case.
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
  // A 16 MiB quoted value and one unquoted; each record keeps only kLongestValue bytes and
  // cutValue notes column 1 as cut.
  const std::string file = "日付,メモ\r\n2005/06/12,\"" + std::string(16u << 20, 'm') + "\"\r\n" +
                           "2005/06/13," + std::string(16u << 20, 'n') + "\r\n";
  const auto table = csv::ReadCsv(file);
  ASSERT_EQ(table.records.size(), 2u);
  for (const auto& record : table.records) {
    EXPECT_EQ(record.cutValue, 1);
    EXPECT_EQ(table.Value(record, 1).size(), csv::kLongestValue);
  }
  const auto plan = csv::CheckImport(table, store);
  // The cut memo is still judged too long, from the start that was kept.
  EXPECT_EQ(Utf8(plan.checks[0].explanation), "メモが 200 バイトを超えています");
}

TEST_F(CsvTest, ALogWithoutOneOfTheFieldsCannotTakeAnImport) {
  // The Place field is taken out of the log's structure; the CSV has no place column, yet
  // CheckImport refuses and names that field.
  std::string document = CatchLogDocument("");
  const std::string place = "<FIELD attrname=\"Place\" fieldtype=\"string\" WIDTH=\"20\"/>";
  document.erase(document.find(place), place.size());
  const RecordStore withoutPlace{"cdsFish", document};
  const auto table = csv::ReadCsv("日付\r\n2005/06/12\r\n");
  EXPECT_EQ(Utf8(FailureText([&] { csv::CheckImport(table, withoutPlace); })),
            "この釣果データには「場所」の欄がないため、読み込めません");
  // The same table goes into the fixture's full log as one addition.
  EXPECT_EQ(csv::CheckImport(table, store).additions, 1);
}

}  // namespace
