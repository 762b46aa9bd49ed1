// RFC 4180 CSV: fields separated by commas, rows by line ends, a field in
// double quotes when it holds a comma, a quote or a line end, quotes inside
// it doubled.
#ifndef VIMO_CSV_CSV_TEXT_H_
#define VIMO_CSV_CSV_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vimo {

// Whether `field` must be quoted so that a reader gets it back as it is: it
// holds a comma, a quote, CR or LF, it begins or ends with a blank or a tab
// (which many readers trim), or it begins with a byte-order mark.
bool CsvNeedsQuotes(std::string_view field);

// Appends `field`, quoted when CsvNeedsQuotes says so.
void AppendCsvField(std::string_view field, std::string& out);

// Reads rows from a whole CSV text. Rows end at CR LF, LF or CR; a field in
// quotes may hold all three, commas and doubled quotes. A quote inside an
// unquoted field is taken as it is. Lines with nothing on them are skipped,
// and a UTF-8 byte-order mark at the start is ignored.
class CsvReader {
 public:
  explicit CsvReader(std::string_view text);

  enum class Status { kRow, kEnd, kMalformed };
  // Reads the next row into `fields`. kMalformed: the row is broken (text
  // after a closing quote, or a quote never closed); `error` says how, and
  // the reader goes on at the next line.
  Status Next(std::vector<std::string>& fields, std::string& error);

  // The row last read, counted from 1 (blank lines do not count), and the
  // line it begins on, counted from 1.
  int64_t row() const { return row_; }
  int64_t line() const { return row_line_; }

 private:
  // Moves past the line end at `pos_`, if any, counting it.
  void SkipLineEnd();
  void SkipRestOfLine();

  std::string_view text_;
  size_t pos_ = 0;
  int64_t line_ = 1;  // the line at pos_
  int64_t row_ = 0;
  int64_t row_line_ = 0;
};

}  // namespace vimo

#endif  // VIMO_CSV_CSV_TEXT_H_
