#include "csv/csv_text.h"

namespace vimo {

bool CsvNeedsQuotes(std::string_view field) {
  if (field.empty()) return false;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  if (blank(field.front()) || blank(field.back())) return true;
  if (field.starts_with("\xEF\xBB\xBF")) return true;  // else taken for a byte-order mark
  return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

void AppendCsvField(std::string_view field, std::string& out) {
  if (!CsvNeedsQuotes(field)) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

CsvReader::CsvReader(std::string_view text) : text_(text) {
  if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
}

void CsvReader::SkipLineEnd() {
  if (pos_ >= text_.size()) return;
  if (text_[pos_] == '\r') {
    ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    ++line_;
  } else if (text_[pos_] == '\n') {
    ++pos_;
    ++line_;
  }
}

void CsvReader::SkipRestOfLine() {
  while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
  SkipLineEnd();
}

CsvReader::Status CsvReader::Next(std::vector<std::string>& fields, std::string& error) {
  const auto line_end = [](char c) { return c == '\r' || c == '\n'; };
  while (pos_ < text_.size() && line_end(text_[pos_])) SkipLineEnd();  // blank lines
  if (pos_ >= text_.size()) return Status::kEnd;
  ++row_;
  row_line_ = line_;

  size_t count = 0;
  for (;;) {
    if (count == fields.size()) fields.emplace_back();
    std::string& field = fields[count++];
    field.clear();
    if (pos_ < text_.size() && text_[pos_] == '"') {
      ++pos_;
      for (;;) {
        const size_t quote = text_.find('"', pos_);
        if (quote == std::string_view::npos) {
          error = "citationstegnet i kolonne " + std::to_string(count) + " lukkes aldrig";
          pos_ = text_.size();
          fields.resize(count);
          return Status::kMalformed;
        }
        const std::string_view piece = text_.substr(pos_, quote - pos_);
        for (size_t i = 0; i < piece.size(); ++i)  // line ends inside the quotes
          if (piece[i] == '\n' ||
              (piece[i] == '\r' && (i + 1 == piece.size() || piece[i + 1] != '\n')))
            ++line_;
        field += piece;
        pos_ = quote + 1;
        if (pos_ < text_.size() && text_[pos_] == '"') {  // a doubled quote
          field += '"';
          ++pos_;
          continue;
        }
        break;
      }
      if (pos_ < text_.size() && text_[pos_] != ',' && !line_end(text_[pos_])) {
        error = "tekst efter det afsluttende citationstegn i kolonne " + std::to_string(count);
        SkipRestOfLine();
        fields.resize(count);
        return Status::kMalformed;
      }
    } else {
      const size_t start = pos_;
      while (pos_ < text_.size() && text_[pos_] != ',' && !line_end(text_[pos_])) ++pos_;
      field.assign(text_.substr(start, pos_ - start));
    }
    if (pos_ < text_.size() && text_[pos_] == ',') {
      ++pos_;
      continue;
    }
    SkipLineEnd();
    fields.resize(count);
    return Status::kRow;
  }
}

}  // namespace vimo
