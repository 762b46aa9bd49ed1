#include "csv/csv_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vimo {
namespace {

using Rows = std::vector<std::vector<std::string>>;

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

// All rows of `text`, with "!" and the error for a malformed row.
Rows ReadAll(std::string_view text) {
  CsvReader reader(text);
  Rows rows;
  std::vector<std::string> fields;
  std::string error;
  for (;;) {
    const CsvReader::Status status = reader.Next(fields, error);
    if (status == CsvReader::Status::kEnd) return rows;
    if (status == CsvReader::Status::kMalformed) rows.push_back({"!" + error});
    else rows.push_back(fields);
  }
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
  CsvReader reader("h\n\n\"to\r\nlinjer\",x\r\nc\rd\n");
  std::vector<std::string> fields;
  std::string error;
  std::vector<std::pair<int64_t, int64_t>> seen;
  while (reader.Next(fields, error) == CsvReader::Status::kRow)
    seen.emplace_back(reader.row(), reader.line());
  const std::vector<std::pair<int64_t, int64_t>> expected = {{1, 1}, {2, 3}, {3, 5}, {4, 6}};
  EXPECT_EQ(seen, expected);
}

TEST(CsvText, WrittenFieldsReadBack) {
  const std::vector<std::string> row = {"",    "a,b",  "\"",     " x ",   "1\r\n2", "\n",
                                        "æ ø", "\"\"", ",,\"\n", "plain", "\r"};
  std::string text;
  for (size_t i = 0; i < row.size(); ++i) {
    if (i > 0) text += ',';
    AppendCsvField(row[i], text);
  }
  text += "\r\n";
  EXPECT_EQ(ReadAll(text + text), (Rows{row, row}));
}

}  // namespace
}  // namespace vimo
