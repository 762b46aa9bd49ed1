/*
 * Checks the CSV writer and reader mostly through tables of input and expected result. ReadAll
 * reads a text with several read sizes and expects the same rows from each, with malformed and too
 * long rows turned into marker rows so that one comparison covers them. Endless and Cut are inputs
 * for what a string cannot show: a row without end, and a stream that breaks off. The last groups
 * of tests write fields and read them back, so both halves must agree on quoting.
 */
#include "csv/csv_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace vimo {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// A blank between two words needs no quotes, while one at either end does. A quote anywhere brings
// both the doubling and the outer quotes, so a lone quote is written as four.
TEST(CsvText, QuotesOnlyWhatAReaderWouldChange) {
  const struct {
    std::string field, written;
  } cases[] = {
      {"", ""},
      {"Hansen", "Hansen"},
      {"Hans Jensen", "Hans Jensen"},
      {"a,b", "\"a,b\""},
      {"5\" disk", "\"5\"\" disk\""},
      {"\"", "\"\"\"\""},
      {"to\nlinjer", "\"to\nlinjer\""},
      {"cr\r", "\"cr\r\""},
      {" foran", "\" foran\""},
      {"bagved ", "\"bagved \""},
      {"\tfane", "\"\tfane\""},
      {" ", "\" \""},
      {"æøå ÆØÅ", "æøå ÆØÅ"},
      {"\xEF\xBB\xBFmark", "\"\xEF\xBB\xBFmark\""},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendCsvField(c.field, out);
    EXPECT_EQ(out, c.written) << c.field;
  }
}

// The same a,b is plain under ';' and would be quoted under ','. A quote in the field is quoted
// under any separator.
TEST(CsvText, QuotesTheSeparatorInUseOnly) {
  const struct {
    char separator;
    std::string field, written;
  } cases[] = {
      {';', "a,b", "a,b"},      {';', "a;b", "\"a;b\""},    {';', "5\" disk", "\"5\"\" disk\""},
      {'\t', "a,b;c", "a,b;c"}, {'\t', "a\tb", "\"a\tb\""}, {',', "a;b\tc", "a;b\tc"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendCsvField(c.field, out, c.separator);
    EXPECT_EQ(out, c.written) << c.field;
  }
}

// All cases are written with ';' as the separator. " =1+1" begins with a blank, so it is no
// formula and gets plain CSV quotes for that blank. The text ="=x" is wrapped like any other that
// begins with "=", its two quotes doubled, so that reading it back gives the same text and not =x.
TEST(CsvText, ForASpreadsheetATextThatIsAFormulaBecomesOneThatGivesIt) {
  const struct {
    std::string field, written;
    // Off unless a case gives a third value, so a comma alone brings no quotes under ';'.
    bool quote_commas = false;
  } cases[] = {
      {"=SUM(A1)", "=\"=SUM(A1)\""},
      {"-2", "=\"-2\""},
      {"+45 12 34 56", "=\"+45 12 34 56\""},
      {"@home", "=\"@home\""},
      {"=", "=\"=\""},
      {"=a\"b", "=\"=a\"\"b\""},
      {"=\"=x\"", "=\"=\"\"=x\"\"\""},  // what looks like one is wrapped again
      {"-a,b", "=\"-a,b\""},
      // The separator makes it a quoted field, its quotes doubled again.
      {"=a;b", "\"=\"\"=a;b\"\"\""},
      {"-a,b", "\"=\"\"-a,b\"\"\"", true},
      // Any other text as plain CSV has it.
      {"0800", "0800"},
      {"a=1", "a=1"},
      {" =1+1", "\" =1+1\""},
      {"a,b", "a,b"},
      {"a,b", "\"a,b\"", true},
      {"a;b", "\"a;b\""},
      {"5\" disk", "\"5\"\" disk\""},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendSpreadsheetField(c.field, out, ';', c.quote_commas);
    EXPECT_EQ(out, c.written) << c.field;
  }
}

// All rows of `text` given `chunk` bytes a read, with "!" and the error for
// a malformed row and "!!" for a row too long.
Rows ReadInChunks(std::string_view text, size_t chunk, char separator = ',') {
  StringInput input(text, chunk);
  // Leaves fields_wanted at its default, so with separator 0 the first row has to split into four.
  CsvReader reader(input, separator);
  Rows rows;
  std::vector<std::string_view> fields;
  std::string error;
  // Malformed and too long rows do not end the loop, since the reader goes on after them; the rows
  // behind them are part of what is checked.
  for (;;) {
    switch (reader.Next(fields, error)) {
      case CsvReader::Status::kEnd: return rows;
      case CsvReader::Status::kMalformed: rows.push_back({"!" + error}); break;
      case CsvReader::Status::kTooLong: rows.push_back({"!!"}); break;
      // The views are copied into strings because the next call to Next may move or overwrite the
      // bytes they point to.
      case CsvReader::Status::kRow: rows.emplace_back(fields.begin(), fields.end()); break;
      default: ADD_FAILURE() << "a string input stopped"; return rows;
    }
  }
}

// The rows of `text`, the same whatever the size of the reads.
Rows ReadAll(std::string_view text, char separator = ',') {
  // The result with the largest read size is what the others are compared with. Fill gathers reads
  // until it has at least 4,096 bytes or the input ends, so a short text is parsed whole at any
  // read size; for long rows the read size shifts where the held bytes break off.
  Rows rows = ReadInChunks(text, SIZE_MAX, separator);
  for (const size_t chunk : {1, 2, 3, 5, 64})
    EXPECT_EQ(ReadInChunks(text, chunk, separator), rows) << "reads of " << chunk;
  return rows;
}

TEST(CsvText, ReadsRowsAndFields) {
  const struct {
    const char* what;
    std::string text;
    Rows rows;
  } cases[] = {
      {"empty input", "", {}},
      {"one row without a line end", "a,b", {{"a", "b"}}},
      {"CR LF, LF and CR all end rows", "a\r\nb\nc\rd", {{"a"}, {"b"}, {"c"}, {"d"}}},
      {"empty fields", ",,", {{"", "", ""}}},
      {"blank lines are skipped", "\n\na\r\n\r\n\nb\n\n", {{"a"}, {"b"}}},
      {"blanks are kept", " a , b ", {{" a ", " b "}}},
      {"quoted comma, quote and line ends",
       "\"a,b\",\"c\"\"d\",\"e\r\nf\ng\"\n",
       {{"a,b", "c\"d", "e\r\nf\ng"}}},
      {"quoted empty field", "\"\",x", {{"", "x"}}},
      {"quote inside an unquoted field", "5\" disk,x", {{"5\" disk", "x"}}},
      {"byte-order mark", "\xEF\xBB\xBFNavn,Tlf\n", {{"Navn", "Tlf"}}},
      {"text after a closing quote, then the next line",
       "\"a\"b,c\nd\n",
       {{"!tekst efter det afsluttende citationstegn i kolonne 1"}, {"d"}}},
      {"a quote never closed",
       "a\n\"b,c\nd\n",
       {{"a"}, {"!citationstegnet i kolonne 1 lukkes aldrig"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.text), c.rows) << c.what;
}

TEST(CsvText, CountsRowsAndTheLinesTheyBeginOn) {
  StringInput input("h\n\n\"to\r\nlinjer\",x\r\nc\rd\n", 1);
  CsvReader reader(input, ',');
  std::vector<std::string_view> fields;
  std::string error;
  std::vector<std::pair<int64_t, int64_t>> seen;
  while (reader.Next(fields, error) == CsvReader::Status::kRow)
    seen.emplace_back(reader.row(), reader.line());
  const std::vector<std::pair<int64_t, int64_t>> expected = {{1, 1}, {2, 3}, {3, 5}, {4, 6}};
  EXPECT_EQ(seen, expected);
}

// Candidates are tried as comma, semicolon, tab, and the first to give four fields wins. In the
// case with "1;2" quoted, the comma fails because text follows the closing quote, and the
// semicolon then gives four. In the case where none fits, each of the three gives two fields, so
// the comma is used and reported as not found.
TEST(CsvText, TheSeparatorIsTheOneThatSplitsTheFirstRowInFour) {
  const struct {
    const char* what;
    std::string text;
    char separator;
    bool found;
    Rows rows;
  } cases[] = {
      {"commas", "a,b,c,d\n1;2,3", ',', true, {{"a", "b", "c", "d"}, {"1;2", "3"}}},
      {"semicolons", "a;b;c;d\r\n1;2,3", ';', true, {{"a", "b", "c", "d"}, {"1", "2,3"}}},
      {"tabs", "a\tb\tc\td\n1\t2;3", '\t', true, {{"a", "b", "c", "d"}, {"1", "2;3"}}},
      {"commas inside semicolon fields",
       "Navn;Gade, nr.;By;Tlf",
       ';',
       true,
       {{"Navn", "Gade, nr.", "By", "Tlf"}}},
      {"a tie goes to the comma", "a,b,c,d;e;f;g", ',', true, {{"a", "b", "c", "d;e;f;g"}}},
      {"then to the semicolon", "a;b;c;d\te\tf\tg", ';', true, {{"a", "b", "c", "d\te\tf\tg"}}},
      {"separators in quotes do not count",
       "\"a;b;c;d\",x,y,z",
       ',',
       true,
       {{"a;b;c;d", "x", "y", "z"}}},
      {"a quoted separator of its own", "\"1;2\";b;c;d", ';', true, {{"1;2", "b", "c", "d"}}},
      {"a first row over two lines", "\"a\nb\";c;d;e", ';', true, {{"a\nb", "c", "d", "e"}}},
      {"after the byte-order mark and blank lines",
       "\xEF\xBB\xBF\r\n\na;b;c;d",
       ';',
       true,
       {{"a", "b", "c", "d"}}},
      {"none splits it in four", "a;b,c\td", ',', false, {{"a;b", "c\td"}}},
      {"no rows", "\r\n", 0, true, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadAll(c.text, 0), c.rows) << c.what;
    // A fresh reader takes a single row, since the separator is settled with the first one.
    // Without any row the search never runs, so the separator stays 0 and separator_found() keeps
    // its initial true.
    StringInput input(c.text);
    CsvReader reader(input, 0);
    std::vector<std::string_view> fields;
    std::string error;
    (void)reader.Next(fields, error);
    EXPECT_EQ(reader.separator(), c.separator) << c.what;
    EXPECT_EQ(reader.separator_found(), c.found) << c.what;
  }
}

// The limit is on the row without its line end: 65,536 bytes pass and 65,537 do not. The unclosed
// quote followed by 65,536 bytes is one over, so it is too long and not malformed. Text after a
// closing quote is malformed however long the line, because the parser stops at the first such
// byte.
TEST(CsvText, ARowOverTheLimitIsPassedOver) {
  const std::string longest(kMaxCsvRow, 'x');
  // With its quotes this field alone is 65,540 bytes. The line ends come before the doubled quote
  // and the commas after it, so a skip that lost track of the quoting would end the row early and
  // return pieces of it as rows.
  const std::string quoted_lines =
      "\"" + std::string(kMaxCsvRow / 2, '\n') + "\"\"" + std::string(kMaxCsvRow / 2, ',') + "\"";
  const struct {
    const char* what;
    std::string text;
    Rows rows;
  } cases[] = {
      {"the longest row", longest + "\r\nb", {{longest}, {"b"}}},
      {"one byte more", longest + "x\r\nb", {{"!!"}, {"b"}}},
      {"the last row, one byte more", "a\n" + longest + "x", {{"a"}, {"!!"}}},
      {"in fields", "a," + longest + ",c\nd", {{"!!"}, {"d"}}},
      {"quotes, separators and line ends inside",
       "a," + quoted_lines + ",c\rd,e",
       {{"!!"}, {"d", "e"}}},
      {"a quote never closed", "a\n\"" + longest, {{"a"}, {"!!"}}},
      {"text after a closing quote",
       "\"a\"b" + longest + longest + "\nc",
       {{"!tekst efter det afsluttende citationstegn i kolonne 1"}, {"c"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.text), c.rows) << c.what;

  // The line count goes on after what was passed over.
  const std::string text = "a," + quoted_lines + "\r\nb\r\n";
  StringInput input(text, 7);
  CsvReader reader(input, ',');
  std::vector<std::string_view> fields;
  std::string error;
  EXPECT_EQ(reader.Next(fields, error), CsvReader::Status::kTooLong);
  EXPECT_EQ(reader.Next(fields, error), CsvReader::Status::kRow);
  EXPECT_EQ(reader.row(), 2);
  EXPECT_EQ(reader.line(), static_cast<int64_t>(kMaxCsvRow / 2 + 2));
}

// An endless input of one byte, and what it gave.
class Endless : public ByteInput {
 public:
  explicit Endless(char byte) : byte_(byte) {}
  Status Read(char* buffer, size_t n, size_t* got) override {
    std::memset(buffer, byte_, n);
    *got = n;
    given += n;
    return Status::kData;
  }
  size_t given = 0;

 private:
  char byte_;
};

// Each byte keeps a different loop going: an unquoted field without end, a quoted one made of
// doubled quotes, and a row of empty fields. The last leaves the separator open, so the search has
// to give up on all three candidates before the row is refused.
TEST(CsvText, AnEndlessRowIsRefusedWithoutReadingOn) {
  for (const char byte : {'x', '"', ','}) {
    Endless input(byte);
    CsvReader reader(input, byte == ',' ? 0 : ',');
    std::vector<std::string_view> fields;
    std::string error;
    EXPECT_EQ(reader.Next(fields, error), CsvReader::Status::kTooLong) << byte;
    EXPECT_EQ(reader.row(), 1);
    // The first read already fills the whole buffer, 262,144 bytes, which is all the bound allows;
    // any further byte taken from the input would fail here.
    EXPECT_LE(input.given, 4 * kMaxCsvRow) << byte;
  }
}

// An input that gives `text`, then stops or fails.
class Cut : public ByteInput {
 public:
  Cut(std::string_view text, Status last) : text_(text), last_(last) {}
  Status Read(char* buffer, size_t n, size_t* got) override {
    *got = std::min(n, text_.size());
    // Once the text is used up, every later read gives `last_` again.
    if (*got == 0) {
      failure_ = kDiskReadError;
      return last_;
    }
    std::memcpy(buffer, text_.data(), *got);
    text_.remove_prefix(*got);
    return Status::kData;
  }

 private:
  std::string_view text_;
  Status last_;
};

TEST(CsvText, AStopOrAFailureOfTheInputEndsTheReader) {
  for (const auto last : {ByteInput::Status::kStopped, ByteInput::Status::kFailed}) {
    const auto expected = last == ByteInput::Status::kStopped ? CsvReader::Status::kStopped
                                                              : CsvReader::Status::kFailed;
    // All seven bytes come in the first read, but that is less than Fill wants, so it reads again
    // and meets the stop before any row is parsed. Two fields are wanted to match the row.
    Cut input("a,b\nc,d", last);  // the last row is not known to be whole
    CsvReader reader(input, 0, 2);
    std::vector<std::string_view> fields;
    std::string error;
    int rows = 0;
    CsvReader::Status status;
    while ((status = reader.Next(fields, error)) == CsvReader::Status::kRow) ++rows;
    EXPECT_LE(rows, 1);
    EXPECT_EQ(status, expected);
    // The status is kept, so asking again gives the same answer and not kEnd.
    EXPECT_EQ(reader.Next(fields, error), expected);
  }
}

// The row begins with an empty field, so its line starts with a comma and is not blank. The last
// field is a CR in quotes right before the row's CR LF, which must stay apart from it.
TEST(CsvText, WrittenFieldsReadBack) {
  const std::vector<std::string> row = {"",    "a,b",  "\"",     " x ",   "1\r\n2", "\n",
                                        "æ ø", "\"\"", ",,\"\n", "plain", "\r"};
  std::string text;
  for (size_t i = 0; i < row.size(); ++i) {
    if (i > 0) text += ',';
    AppendCsvField(row[i], text);
  }
  text += "\r\n";
  // Given twice, so that the second copy shows the reader stopped exactly at the end of the first.
  EXPECT_EQ(ReadAll(text + text), (Rows{row, row}));
}

// For ="=""" the part between the outer quotes is ="", which undoubled is =". Blanks before or
// after the formula are enough to refuse it.
TEST(CsvText, OnlyTheFormulasASpreadsheetFieldBecomesGiveTextBack) {
  const struct {
    std::string field;
    std::optional<std::string> text;
  } cases[] = {
      {"=\"=SUM(A1)\"", "=SUM(A1)"},
      {"=\"-2\"", "-2"},
      {"=\"+45\"", "+45"},
      {"=\"@home\"", "@home"},
      {"=\"=a\"\"b\"", "=a\"b"},
      {"=\"=\"\"\"", "=\""},
      // Not what the writer makes.
      {"=\"0800\"", std::nullopt},  // a text that needs no formula
      {"=\"\"", std::nullopt},
      {"=\"=a\"b\"", std::nullopt},  // a quote not doubled
      {"=\"=a\"\"", std::nullopt},   // the last quote doubled
      {"=\"=a", std::nullopt},
      {"=\"", std::nullopt},
      {"=SUM(A1)", std::nullopt},
      {" =\"=a\"", std::nullopt},
      {"=\"=a\" ", std::nullopt},
      {"=T(\"=a\")", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SpreadsheetFormulaText(c.field), c.text) << c.field;

  // Every text the writer makes a formula comes back from the field read.
  for (const std::string text : {"=", "-", "=\"", "=\"\"", "+;\"", "@a\"\"\"b", "-1;2"}) {
    std::string row;
    AppendSpreadsheetField(text, row, ';');
    const Rows rows = ReadAll(row + ";x\r\n", ';');
    // ASSERT ends the test here, since rows[0] and its fields are indexed below.
    ASSERT_EQ(rows.size(), 1u) << row;
    ASSERT_EQ(rows[0].size(), 2u) << row;
    EXPECT_EQ(SpreadsheetFormulaText(rows[0][0]), text) << row;
  }
}

TEST(CsvText, TellsWhetherTheInputBeganWithAByteOrderMark) {
  // The literals are split because a hex escape takes in every hex digit after it, and "a" is one.
  // A mark alone counts although no row follows it; one after a line end does not, since only the
  // first three bytes are looked at.
  for (const std::string text : {"\xEF\xBB\xBF"
                                 "a;b",
                                 "a;b", "\xEF\xBB\xBF",
                                 "\n\xEF\xBB\xBF"
                                 "a"}) {
    StringInput input(text, 1);
    CsvReader reader(input, ';');
    std::vector<std::string_view> fields;
    std::string error;
    (void)reader.Next(fields, error);
    EXPECT_EQ(reader.byte_order_mark(), text.starts_with("\xEF\xBB\xBF")) << text;
  }
}

}  // namespace
}  // namespace vimo
