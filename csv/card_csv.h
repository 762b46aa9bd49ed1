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

#include "records/card_record.h"

namespace vimo {

// The four field labels in UTF-8, in card order.
using CardLabels = std::array<std::string, 4>;

// The labels when design.002 has none: "Navn", "Felt2", "Felt3", "Nummer".
CardLabels DefaultCardLabels();

// The labels of the last whole record of a design.002 file's bytes, or the
// default labels when it holds no whole record.
CardLabels LabelsFromDesignFile(std::string_view bytes);

// The header row and its line end.
void AppendCsvHeader(const CardLabels& labels, std::string& out);

// One card as a CSV row with its line end (CR LF). Every byte of a text
// becomes the character the screen shows for it, so byte 0 becomes a blank.
void AppendCardRow(const CardRecord& card, std::string& out);

// A row's text field as card bytes: every character must have a code page
// 865 byte, and at most 30 of them. Returns an empty `error` on success.
void TextToCardField(std::string_view utf8, CountedString<30>& field, std::string& error);

struct CsvImport {
  std::vector<CardRecord> cards;  // the good rows, in order
  // One line per bad row: "række R (linje L), kolonne C (label): what".
  std::vector<std::string> bad_rows;
  // Set when the header row ends in a number, as a card does: the first
  // card may have been taken for the header.
  bool header_looks_like_a_card = false;
};

// Reads the cards of a CSV text. With `header`, the first row holds the
// labels and is checked only for its number of columns. A row is bad when
// it is malformed, has other than four columns, a text with a character
// that code page 865 lacks or with more than 30 characters, or a number
// that is not a whole number in -32768..32767 (written as it is typed on
// the card screens: decimal, or "$" and hexadecimal; blanks around it are
// allowed).
CsvImport ReadCardsCsv(std::string_view csv, const CardLabels& labels, bool header);

}  // namespace vimo

#endif  // VIMO_CSV_CARD_CSV_H_
