// Cards as CSV: one row per card, the four fields in card order, texts in
// UTF-8 as the screen shows their code page 865 bytes, the number in
// decimal. The first row holds the field labels.
#ifndef VIMO_CSV_CARD_CSV_H_
#define VIMO_CSV_CARD_CSV_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "csv/csv_text.h"
#include "os/byte_stream.h"
#include "records/card_record.h"

namespace vimo {

// The four field labels in UTF-8, in card order.
using CardLabels = std::array<std::string, 4>;

// The labels when design.002 has none: "Navn", "Felt2", "Felt3", "Nummer".
CardLabels DefaultCardLabels();

// The labels of the last whole record of a design.002 file's bytes, or the
// default labels when it holds no whole record.
CardLabels LabelsFromDesignFile(std::string_view bytes);

// How the rows are written.
struct CardCsvStyle {
  char separator = ',';
  // For a spreadsheet (AppendSpreadsheetField): a text it would take for a
  // formula is written as a formula whose value is the text, and in the
  // header, a label that holds a comma is quoted, so that a reader that finds
  // the separator from the first row finds the semicolon.
  bool spreadsheet = false;
};
// What "export --excel" writes: as a spreadsheet of a Danish locale writes
// CSV, after a byte-order mark.
inline constexpr CardCsvStyle kSpreadsheetCsv{';', true};

// The header row and its line end.
void AppendCsvHeader(const CardLabels& labels, std::string& out, CardCsvStyle style = {});

// One card as a CSV row with its line end (CR LF). Every byte of a text
// becomes the character the screen shows for it, so byte 0 becomes a blank.
// The number is written in decimal, as a number also for a spreadsheet.
void AppendCardRow(const CardRecord& card, std::string& out, CardCsvStyle style = {});

// A row's text field as card bytes: every character must have a code page
// 865 byte, and at most 30 of them. Returns an empty `error` on success.
void TextToCardField(std::string_view utf8, CountedString<30>& field, std::string& error);

// How the rows of a CSV text are read.
struct CardCsvFormat {
  char separator = 0;    // 0: found from the first row (see CsvReader)
  bool header = true;    // the first row holds labels, not a card
  std::string encoding;  // the text's character set before it became UTF-8; empty: UTF-8
};

// Reads cards from CSV text in UTF-8, row by row, holding no more of it
// than one row. With a header, the first row holds labels and is checked
// only for its number of columns. A row is bad when it is malformed, has
// other than four columns, a text with a character that code page 865 lacks
// or with more than 30 characters, or a number that is not a whole number
// in -32768..32767 (written as it is typed on the card screens: decimal, or
// "$" and hexadecimal; blanks around it are allowed). A byte 0xFF, which
// UTF-8 never holds, stands for one that the conversion to UTF-8 could not
// read. When the text begins with a byte-order mark and its separator is
// the semicolon, as kSpreadsheetCsv writes it, a text field that is one of
// the formulas it writes is read as the text it stands for
// (SpreadsheetFormulaText); in other text, every field is the text as it
// stands.
class CardCsvReader {
 public:
  CardCsvReader(ByteInput& input, const CardLabels& labels, const CardCsvFormat& format);

  enum class Status {
    kCard,
    // A bad row; `message` is "række R (linje L), kolonne C (label): what".
    kBad,
    // A row over kMaxCsvRow, not read; `message` as for kBad. A next read
    // passes over it.
    kTooLong,
    kEnd,
    kStopped,  // the input's
    kFailed,   // the input's: its failure()
  };
  Status Next(CardRecord& card, std::string& message);

  // The row last read, counted from 1.
  int64_t row() const { return reader_.row(); }
  char separator() const { return reader_.separator(); }
  // Set when the header row ends in a number, as a card does: the first
  // card may have been taken for the header.
  bool header_looks_like_a_card() const { return header_looks_like_a_card_; }

 private:
  std::string RowMessage(int column, std::string_view what) const;

  CsvReader reader_;
  const CardLabels& labels_;
  CardCsvFormat format_;
  std::vector<std::string_view> fields_;
  std::string error_;
  bool header_looks_like_a_card_ = false;
};

// All cards of a CSV text in memory, for texts known to be small.
struct CsvImport {
  std::vector<CardRecord> cards;      // the good rows, in order
  std::vector<std::string> bad_rows;  // one line per bad row
  bool header_looks_like_a_card = false;
};
CsvImport ReadCardsCsv(std::string_view csv, const CardLabels& labels, bool header,
                       char separator = 0);

}  // namespace vimo

#endif  // VIMO_CSV_CARD_CSV_H_
