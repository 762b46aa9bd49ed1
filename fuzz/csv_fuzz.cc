// Fuzzes the CSV reader and the card import: any input is read or refused
// row by row without a crash, the cards taken hold at most 30 characters in
// each text, and they export, also for a spreadsheet, and import again to
// the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "csv/card_csv.h"
#include "csv/csv_text.h"
#include "fuzz/standalone_main.h"
#include "os/byte_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vimo::CardLabels labels = vimo::DefaultCardLabels();

  // Rows read, written again and read back are the same rows, whatever the
  // separator and however the input comes in pieces.
  const char separator = size > 0 ? vimo::kCsvSeparators[data[0] % 3] : ',';
  const size_t chunk = size > 1 ? data[1] % 8 + 1 : 1;
  vimo::StringInput input(text, chunk);
  vimo::CsvReader reader(input, separator);
  std::vector<std::string_view> fields;
  std::string error;
  std::string rewritten;
  std::vector<std::vector<std::string>> rows;
  for (;;) {
    const vimo::CsvReader::Status status = reader.Next(fields, error);
    if (status == vimo::CsvReader::Status::kEnd) break;
    if (status != vimo::CsvReader::Status::kRow) continue;
    if (fields.size() == 1 && fields[0].empty()) continue;  // a row of one empty field
    std::string row;
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) row += separator;
      vimo::AppendCsvField(fields[i], row, separator);
    }
    if (row.size() > vimo::kMaxCsvRow) continue;  // quoting made it too long to read back
    rows.emplace_back(fields.begin(), fields.end());
    rewritten += row + "\r\n";
  }
  vimo::StringInput again_input(rewritten);
  vimo::CsvReader again(again_input, separator);
  for (const std::vector<std::string>& row : rows) {
    if (again.Next(fields, error) != vimo::CsvReader::Status::kRow ||
        !std::equal(fields.begin(), fields.end(), row.begin(), row.end()))
      std::abort();
  }
  if (again.Next(fields, error) != vimo::CsvReader::Status::kEnd) std::abort();

  // Cards taken from any input export and import to the same bytes.
  const vimo::CsvImport cards = vimo::ReadCardsCsv(text, labels, true);
  std::string csv;
  vimo::AppendCsvHeader(labels, csv);
  for (const vimo::CardRecord& card : cards.cards) {
    if (card.Name.Length > 30 || card.Field2.Length > 30 || card.Field3.Length > 30) std::abort();
    vimo::AppendCardRow(card, csv);
  }
  // Also as "export --excel" writes them.
  std::string spreadsheet = "\xEF\xBB\xBF";
  vimo::AppendCsvHeader(labels, spreadsheet, vimo::kSpreadsheetCsv);
  for (const vimo::CardRecord& card : cards.cards)
    vimo::AppendCardRow(card, spreadsheet, vimo::kSpreadsheetCsv);
  for (const std::string* exported : {&csv, &spreadsheet}) {
    const vimo::CsvImport back = vimo::ReadCardsCsv(*exported, labels, true);
    if (!back.bad_rows.empty() || back.cards.size() != cards.cards.size()) std::abort();
    if (!cards.cards.empty() && std::memcmp(back.cards.data(), cards.cards.data(),
                                            cards.cards.size() * sizeof(vimo::CardRecord)) != 0)
      std::abort();
  }
  return 0;
}
