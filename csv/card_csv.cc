/*
 * Writes cards as CSV rows and reads such rows back. Writing appends to the caller's string:
 * AppendCsvHeader first, then AppendCardRow for each card, with the texts passing through
 * AppendText. Reading goes through CardCsvReader::Next, which takes a row from CsvReader, steps
 * over the header, turns the texts into code page bytes with TextToCardField and parses the number
 * last. The first problem in a row ends that row with a message from RowMessage, and ReadCardsCsv
 * then goes on with the next one.
 */
#include "csv/card_csv.h"

#include <charconv>
#include <cstring>
#include <optional>

#include "csv/csv_text.h"
#include "os/cp865.h"
#include "records/card_number_rule.h"
#include "records/design_record.h"

namespace vimo {
namespace {

// The code page 865 byte of each character up to the last one the code page
// holds, or -1: the inverse of the screen's table, as UnicodeToCp865 gives it.
constexpr char32_t kTableEnd = 0x2670;
const std::array<int16_t, kTableEnd>& ByteTable() {
  static const std::array<int16_t, kTableEnd> table = [] {
    std::array<int16_t, kTableEnd> t;
    t.fill(-1);
    for (int b = 0xFF; b >= 1; --b)  // the lowest byte wins, as in UnicodeToCp865
      if (kCp865ToUnicode[b] < kTableEnd) t[kCp865ToUnicode[b]] = static_cast<int16_t>(b);
    // The ASCII range is settled last and overrides the glyph table: a printable character is its
    // own byte, a control character has none. A line feed, U+000A, is therefore refused, while the
    // glyph ◙ gives byte 10.
    for (char32_t c = 0; c < 0x80; ++c)
      t[c] = (c >= 0x20 && c < 0x7F) ? static_cast<int16_t>(c) : int16_t{-1};
    return t;
  }();
  return table;
}

// Appends the glyphs straight to `out` and looks afterwards whether they may stand, so a plain
// text needs no string of its own. With a comma as separator, "Hansen, Jens" is appended, found to
// need quotes, cut off again and appended in quotes.
void AppendText(const CountedString<30>& text, std::string& out, CardCsvStyle style) {
  const std::array<std::string, 256>& glyphs = Cp865Utf8Glyphs();
  const size_t start = out.size();
  for (char b : text.View()) out += glyphs[static_cast<uint8_t>(b)];
  const std::string_view written(out.data() + start, out.size() - start);
  if (!CsvNeedsQuotes(written, style.separator) &&
      !(style.spreadsheet && TakenForAFormula(written)))
    return;  // as it stands, the common case
  // `written` points into `out`, so the text is copied before `out` is cut back and written over.
  const std::string plain(written);
  out.resize(start);
  if (style.spreadsheet) {
    AppendSpreadsheetField(plain, out, style.separator);
  } else {
    AppendCsvField(plain, out, style.separator);
  }
}

std::string CharacterName(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  switch (c) {
    case '\n': return std::string("linjeskift (") + code + ")";
    case '\r': return std::string("vognretur (") + code + ")";
    case '\t': return std::string("tabulator (") + code + ")";
    default: break;
  }
  if (c < 0x20 || c == 0x7F) return std::string("styretegnet ") + code;
  std::string utf8 = "tegnet '";
  AppendUtf8(c, utf8);
  return utf8 + "' (" + code + ")";
}

constexpr char kInvalidUtf8[] = "ugyldig UTF-8";

std::string_view TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

CardLabels DefaultCardLabels() { return {"Navn", "Felt2", "Felt3", "Nummer"}; }

CardLabels LabelsFromDesignFile(std::string_view bytes) {
  // The division drops a cut-off record at the end: two records and 3 bytes give 2, and the copy
  // starts one record in.
  const size_t records = bytes.size() / kDesignRecordSize;
  if (records == 0) return DefaultCardLabels();
  DesignRecord design;
  std::memcpy(&design, bytes.data() + (records - 1) * kDesignRecordSize, kDesignRecordSize);
  return {Cp865ToUtf8(design.NameLabel), Cp865ToUtf8(design.Field2Label),
          Cp865ToUtf8(design.Field3Label), Cp865ToUtf8(design.NumberLabel)};
}

void AppendCsvHeader(const CardLabels& labels, std::string& out, CardCsvStyle style) {
  for (size_t i = 0; i < labels.size(); ++i) {
    if (i > 0) out += style.separator;
    if (style.spreadsheet) {
      AppendSpreadsheetField(labels[i], out, style.separator, /*quote_commas=*/true);
    } else {
      AppendCsvField(labels[i], out, style.separator);
    }
  }
  out += "\r\n";
}

void AppendCardRow(const CardRecord& card, std::string& out, CardCsvStyle style) {
  AppendText(card.Name, out, style);
  out += style.separator;
  AppendText(card.Field2, out, style);
  out += style.separator;
  AppendText(card.Field3, out, style);
  out += style.separator;
  // The longest number, -32768, takes six characters, so the conversion has room and its error
  // code need not be looked at.
  char number[8];
  const auto end = std::to_chars(number, number + sizeof number, int16_t{card.Number}).ptr;
  out.append(number, end);
  out += "\r\n";
}

// `count` goes on past 30 while only the first 30 bytes are stored, so the message can give the
// full length. A bad character is reported before an excess length, even beyond the 30th place.
// The field holds a text only when `error` comes back empty.
void TextToCardField(std::string_view utf8, CountedString<30>& field, std::string& error) {
  const std::array<int16_t, kTableEnd>& bytes = ByteTable();
  field = CountedString<30>{};
  size_t count = 0;
  for (size_t i = 0; i < utf8.size();) {
    const auto ascii = static_cast<unsigned char>(utf8[i]);
    if (ascii >= 0x20 && ascii < 0x7F) {  // the common case: the byte itself
      if (count < 30) field.Chars[count] = ascii;
      ++count;
      ++i;
      continue;
    }
    const size_t start = i;
    const char32_t c = cp865_internal::DecodeUtf8(utf8.data(), utf8.size(), i);
    // DecodeUtf8 gives U+FFFD for a malformed or overlong sequence, and
    // then takes a single byte; U+FFFD written out takes three.
    if (c == 0xFFFD && i - start == 1) {
      error = kInvalidUtf8;
      return;
    }
    // The range test comes before the lookup. A U+FFFD really written in the text gets here too
    // and is refused by name, as it lies above the table.
    const int b = c < kTableEnd ? bytes[c] : -1;
    if (b < 0) {
      error = CharacterName(c) + " findes ikke i tegntabel 865";
      return;
    }
    if (count < 30) field.Chars[count] = static_cast<uint8_t>(b);
    ++count;
  }
  // Characters are counted, not UTF-8 bytes: 30 times "å" is 60 bytes and fits.
  if (count > 30) {
    error = "teksten har " + std::to_string(count) + " tegn, et felt på kortet rummer højst 30";
    field = CountedString<30>{};
    return;
  }
  field.Length = static_cast<uint8_t>(count);
  error.clear();
}

// The labels are kept by reference and must outlive the reader; the format is copied.
CardCsvReader::CardCsvReader(ByteInput& input, const CardLabels& labels,
                             const CardCsvFormat& format)
    : reader_(input, format.separator), labels_(labels), format_(format) {}

// Column 0 stands for the row as a whole; 1 to 4 pick the label. The line is told only when it
// differs from the row: if row 2 holds one line break in quotes, the next is "række 3 (linje 4)".
std::string CardCsvReader::RowMessage(int column, std::string_view what) const {
  std::string line = "række " + std::to_string(reader_.row());
  if (reader_.line() != reader_.row()) line += " (linje " + std::to_string(reader_.line()) + ")";
  if (column > 0) line += ", kolonne " + std::to_string(column) + " (" + labels_[column - 1] + ")";
  line += ": ";
  line += what;
  return line;
}

// The loop goes round again only for the header row. `card` is complete only with kCard; after
// kBad it may hold the columns before the bad one. `message` is set for kBad and kTooLong and
// otherwise left alone.
CardCsvReader::Status CardCsvReader::Next(CardRecord& card, std::string& message) {
  for (;;) {
    switch (reader_.Next(fields_, error_)) {
      case CsvReader::Status::kRow: break;
      case CsvReader::Status::kEnd: return Status::kEnd;
      case CsvReader::Status::kStopped: return Status::kStopped;
      case CsvReader::Status::kFailed: return Status::kFailed;
      case CsvReader::Status::kTooLong:
        message = RowMessage(0, "rækken er længere end 64 KiB");
        return Status::kTooLong;
      case CsvReader::Status::kMalformed: message = RowMessage(0, error_); return Status::kBad;
    }
    // Checked before the header is passed over, so a header of the wrong width is reported as
    // well, and the code below can use fields_[3].
    if (fields_.size() != 4) {
      std::string what = std::to_string(fields_.size()) +
                         (fields_.size() == 1 ? " kolonne" : " kolonner") + ", der skal være 4 ";
      if (reader_.row() == 1 && !reader_.separator_found()) {
        what +=
            "(hverken komma, semikolon eller tabulator deler den i 4; angiv skilletegnet med "
            "--separator)";
      } else {
        what += "(skilletegn: ";
        what += SeparatorName(reader_.separator());
        what += ")";
      }
      message = RowMessage(0, what);
      return Status::kBad;
    }
    // Only row 1 can be the header. If it was refused above, row 2 is still read as a card.
    if (format_.header && reader_.row() == 1) {
      header_looks_like_a_card_ = ParseCardNumber(TrimBlanks(fields_[3])).has_value();
      continue;
    }

    card = CardRecord{};
    CountedString<30>* texts[3] = {&card.Name, &card.Field2, &card.Field3};
    // Only in what kSpreadsheetCsv writes do its formulas stand for texts.
    const bool formulas = reader_.byte_order_mark() && reader_.separator() == ';';
    for (int k = 0; k < 3; ++k) {
      std::optional<std::string> text;
      if (formulas) text = SpreadsheetFormulaText(fields_[k]);
      TextToCardField(text ? *text : fields_[k], *texts[k], error_);
      if (error_.empty()) continue;
      // TextToCardField does not know the character set, so its short message is recognized here
      // and replaced with one that names the set or suggests --encoding.
      if (error_ == kInvalidUtf8) {
        error_ = format_.encoding.empty()
                     ? "ugyldig UTF-8 (er filen i en anden tegnkodning, så angiv den med "
                       "--encoding, fx --encoding=latin1)"
                     : "ugyldigt tegn i tegnkodningen " + format_.encoding;
      }
      message = RowMessage(k + 1, error_);
      return Status::kBad;
    }
    const std::optional<int16_t> value = ParseCardNumber(TrimBlanks(fields_[3]));
    if (!value) {
      std::string shown(fields_[3]);  // on one line
      for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
      message = RowMessage(4, "'" + shown + "' er ikke et helt tal fra -32768 til 32767");
      return Status::kBad;
    }
    card.Number = *value;
    return Status::kCard;
  }
}

CsvImport ReadCardsCsv(std::string_view csv, const CardLabels& labels, bool header,
                       char separator) {
  StringInput input(csv);
  CardCsvFormat format;
  format.separator = separator;
  format.header = header;
  CardCsvReader reader(input, labels, format);
  CsvImport result;
  CardRecord card;
  std::string message;
  for (;;) {
    switch (reader.Next(card, message)) {
      case CardCsvReader::Status::kCard: result.cards.push_back(card); continue;
      case CardCsvReader::Status::kBad:
      case CardCsvReader::Status::kTooLong: result.bad_rows.push_back(message); continue;
      default: break;
    }
    break;
  }
  result.header_looks_like_a_card = reader.header_looks_like_a_card();
  return result;
}

}  // namespace vimo
