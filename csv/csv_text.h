// CSV as RFC 4180 has it, with the separator of the writer's choice
// (comma, semicolon or tab): fields separated by it, rows by line ends, a
// field in double quotes when it holds the separator, a quote or a line
// end, quotes inside it doubled.
#ifndef VIMO_CSV_CSV_TEXT_H_
#define VIMO_CSV_CSV_TEXT_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/byte_stream.h"

namespace vimo {

// The separators a row may use, in the order they are tried.
inline constexpr char kCsvSeparators[] = {',', ';', '\t'};

// "komma", "semikolon", "tabulator".
std::string_view SeparatorName(char separator);

// Whether `field` must be quoted so that a reader gets it back as it is: it
// holds the separator, a quote, CR or LF, it begins or ends with a blank or
// a tab (which many readers trim), or it begins with a byte-order mark.
bool CsvNeedsQuotes(std::string_view field, char separator = ',');

// Appends `field`, quoted when CsvNeedsQuotes says so.
void AppendCsvField(std::string_view field, std::string& out, char separator = ',');

// Whether a spreadsheet takes a field for a formula when it opens CSV: it
// begins with "=", "+", "-" or "@".
bool TakenForAFormula(std::string_view field);

// Appends `field` for a spreadsheet that opens CSV as it would take typed
// input. A field TakenForAFormula becomes the formula ="field" (its quotes
// doubled), whose value is the field as text; the formula is put in quotes
// only for the separator or a line end, since a spreadsheet takes a quote
// inside an unquoted field as it is and, with the option to take quoted
// fields as text, would not evaluate a quoted one. Any other field is
// written as AppendCsvField does. With `quote_commas`, a field that holds a
// comma is quoted as well.
void AppendSpreadsheetField(std::string_view field, std::string& out, char separator,
                            bool quote_commas = false);

// The text of a field that AppendSpreadsheetField made a formula: for
// ="T", where every quote in T is doubled and T with them undoubled is
// TakenForAFormula, that T; for any other field, nothing.
std::optional<std::string> SpreadsheetFormulaText(std::string_view field);

// The longest row read, in bytes without its line end.
inline constexpr size_t kMaxCsvRow = 64 * 1024;

// Reads rows from a stream, holding no more of it than one row. Rows end at
// CR LF, LF or CR; a field in quotes may hold all three, separators and
// doubled quotes. A quote inside an unquoted field is taken as it is. Lines
// with nothing on them are skipped, and a UTF-8 byte-order mark at the
// start is dropped.
class CsvReader {
 public:
  // `separator` 0: the first of kCsvSeparators that splits the first row
  // into `fields_wanted` fields, or a comma when none does.
  CsvReader(ByteInput& input, char separator, size_t fields_wanted = 4);
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  enum class Status {
    kRow,
    kEnd,
    // The row is broken (text after a closing quote, or a quote never
    // closed); `error` says how, and the reader goes on at the next line.
    kMalformed,
    // The row is longer than kMaxCsvRow. It is not taken, and the next read
    // goes on after it, passing over the rest of it without keeping it.
    kTooLong,
    // The input's kStopped and kFailed (its failure()): the reader ends.
    kStopped,
    kFailed,
  };
  // Reads the next row into `fields`, which stay valid until the next call.
  Status Next(std::vector<std::string_view>& fields, std::string& error);

  // The row last read, counted from 1 (blank lines do not count), and the
  // line it begins on, counted from 1.
  int64_t row() const { return row_; }
  int64_t line() const { return row_line_; }
  // The separator, once the first row is read.
  char separator() const { return separator_; }
  // False when the separator was to be found and none split the first row
  // into the fields wanted.
  bool separator_found() const { return separator_found_; }
  // Whether the input began with a byte-order mark, once the first row is
  // read.
  bool byte_order_mark() const { return byte_order_mark_; }

 private:
  enum class Parse { kRow, kNeedMore, kTextAfterQuote, kNeverClosed };
  // Where a passing-over of bytes starts: at a field's start, or in the
  // rest of a line that is not taken.
  enum class Skip { kNone, kRow, kRestOfLine };
  struct Parsed {
    size_t fields = 0;
    size_t row_end = 0;  // where the row's line end (or the input) begins
    size_t next = 0;     // after the line end
    int64_t lines = 0;   // line ends passed, inside quotes and the last
    size_t bad_column = 0;
  };
  Parse ParseRow(char separator, const uint8_t (&stops)[256], std::vector<std::string_view>& fields,
                 Parsed& parsed);
  // Reads more after what is held, first moving it to the front. kRow for
  // data, kEnd at the end, else the input's status.
  Status Fill();
  // Fill, false when the input stopped or failed (stopped_ says which).
  bool FillMore();
  Status SkipBlankLines();
  Status PassOver(Skip from);
  Status FindSeparator(std::vector<std::string_view>& fields);

  ByteInput& input_;
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0, end_ = 0;  // the bytes held and not yet taken
  bool at_end_ = false;
  bool started_ = false;
  Status stopped_ = Status::kRow;  // kStopped or kFailed once the input ended so
  char separator_;
  uint8_t stops_[256] = {};  // the bytes that end an unquoted field
  bool separator_found_ = true;
  bool byte_order_mark_ = false;
  size_t fields_wanted_;
  Skip pending_skip_ = Skip::kNone;
  std::deque<std::string> unquoted_;  // fields that held doubled quotes
  int64_t line_ = 1;                  // the line at begin_
  int64_t row_ = 0;
  int64_t row_line_ = 0;
};

}  // namespace vimo

#endif  // VIMO_CSV_CSV_TEXT_H_
