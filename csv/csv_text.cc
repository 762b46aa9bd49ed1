/*
 * Writes fields as CSV or spreadsheet input, and reads CSV rows from a byte stream through one
 * buffer. CsvReader::Next drives the reading: it finishes a skip left from the call before, drops
 * a byte-order mark, skips blank lines, settles the separator if none was given, then has ParseRow
 * split the row in place. When the held bytes end too early, Fill fetches more and the row is
 * parsed again from begin_. Fields point into the buffer or into unquoted_, so they last only
 * until the next call. A stop or failure of the input stays in stopped_ and ends the reader.
 */
#include "csv/csv_text.h"

#include <algorithm>
#include <cstring>

namespace vimo {
namespace {

// Room for the longest row, its line end and the reads after it, so that a
// row is always read whole into one place.
constexpr size_t kCapacity = 4 * kMaxCsvRow;

// Marks the bytes that end an unquoted field: the separator, CR and LF.
void MakeStops(char separator, uint8_t (&stops)[256]) {
  std::memset(stops, 0, sizeof stops);
  // The cast keeps the index in 0 to 255 where char is signed; a byte above 0x7F would otherwise
  // index below the table.
  stops[static_cast<uint8_t>(separator)] = 1;
  stops[static_cast<uint8_t>('\r')] = 1;
  stops[static_cast<uint8_t>('\n')] = 1;
}

void AppendQuoted(std::string_view field, std::string& out) {
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string_view SeparatorName(char separator) {
  switch (separator) {
    case ';': return "semikolon";
    case '\t': return "tabulator";
    // Any other value, 0 included, gets the comma's name.
    default: return "komma";
  }
}

bool CsvNeedsQuotes(std::string_view field, char separator) {
  // front() and back() need at least one byte, so the empty field is settled first.
  if (field.empty()) return false;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  if (blank(field.front()) || blank(field.back())) return true;
  if (field.starts_with("\xEF\xBB\xBF")) return true;  // else taken for a byte-order mark
  for (const char c : field)
    if (c == separator || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

void AppendCsvField(std::string_view field, std::string& out, char separator) {
  if (CsvNeedsQuotes(field, separator)) {
    AppendQuoted(field, out);
  } else {
    out += field;
  }
}

bool TakenForAFormula(std::string_view field) {
  return !field.empty() &&
         (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@');
}

void AppendSpreadsheetField(std::string_view field, std::string& out, char separator,
                            bool quote_commas) {
  const bool comma = quote_commas && field.find(',') != std::string_view::npos;
  if (!TakenForAFormula(field)) {
    if (comma || CsvNeedsQuotes(field, separator)) {
      AppendQuoted(field, out);
    } else {
      out += field;
    }
    return;
  }
  std::string formula = "=\"";
  // Quotes in the text are doubled for the formula's own string: =a"b becomes ="=a""b".
  for (const char c : field) {
    if (c == '"') formula += '"';
    formula += c;
  }
  formula += '"';
  const char line_ends[] = "\r\n";
  // CsvNeedsQuotes would say yes to every formula, since each holds quotes, so only the separator,
  // line ends and the comma option are looked at. With ';' the text =a;b first becomes ="=a;b" and
  // is then written as "=""=a;b""".
  if (comma || formula.find(separator) != std::string::npos ||
      formula.find_first_of(line_ends) != std::string::npos) {
    AppendQuoted(formula, out);
  } else {
    out += formula;
  }
}

std::optional<std::string> SpreadsheetFormulaText(std::string_view field) {
  // The shortest match is =" with one byte and a closing quote, four bytes in all. The length
  // check also keeps the one quote of =" from serving as both the opening and the closing one.
  if (field.size() < 4 || !field.starts_with("=\"") || field.back() != '"') return std::nullopt;
  const std::string_view inside = field.substr(2, field.size() - 3);
  std::string text;
  text.reserve(inside.size());
  for (size_t i = 0; i < inside.size(); ++i) {
    if (inside[i] == '"') {
      // For ="=a"" the inside is =a", whose last quote has no partner, so the field is refused.
      if (i + 1 == inside.size() || inside[i + 1] != '"') return std::nullopt;  // not doubled
      ++i;
    }
    text += inside[i];
  }
  // AppendSpreadsheetField never wraps a text such as 0800, so ="0800" is not its work and yields
  // nothing.
  if (!TakenForAFormula(text)) return std::nullopt;
  return text;
}

// Only a reference to `input` is kept, so it must outlive the reader. The buffer starts
// uninitialised; begin_ and end_ bound the bytes that may be looked at.
CsvReader::CsvReader(ByteInput& input, char separator, size_t fields_wanted)
    : input_(input),
      buffer_(std::make_unique_for_overwrite<char[]>(kCapacity)),
      separator_(separator),
      fields_wanted_(fields_wanted) {
  // With separator 0 the table stays empty until FindSeparator fills it, which Next sees to before
  // it parses a row for the caller.
  if (separator_ != 0) MakeStops(separator_, stops_);
}

CsvReader::~CsvReader() = default;

// Moving the held bytes voids earlier offsets and views, so callers start again from begin_. They
// ask for more only while holding at most kMaxCsvRow + 1 bytes, which leaves room to read into.
CsvReader::Status CsvReader::Fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // At least twice what is held, so that a row that comes in small pieces
  // is not parsed again for each of them.
  const size_t wanted = std::min(kCapacity, 2 * end_ + 4096);
  // `continue` in the switch goes to the loop's condition, so short reads add up. With 10,000
  // bytes held, reading goes on until there are at least 24,096 or the input ends.
  do {
    size_t got = 0;
    switch (input_.Read(buffer_.get() + end_, kCapacity - end_, &got)) {
      case ByteInput::Status::kData: end_ += got; continue;
      case ByteInput::Status::kEnd: at_end_ = true; return Status::kEnd;
      case ByteInput::Status::kStopped: stopped_ = Status::kStopped; return stopped_;
      case ByteInput::Status::kFailed: stopped_ = Status::kFailed; return stopped_;
    }
  } while (end_ < wanted);
  return Status::kRow;
}

// The end of the input counts as success, so callers go round again and look at at_end_
// themselves.
bool CsvReader::FillMore() {
  const Status filled = Fill();
  return filled != Status::kStopped && filled != Status::kFailed;
}

CsvReader::Status CsvReader::SkipBlankLines() {
  for (;;) {
    if (begin_ == end_) {
      if (at_end_) return Status::kEnd;
      if (!FillMore()) return stopped_;
      continue;
    }
    const char c = buffer_[begin_];
    if (c == '\n') {
      ++begin_;
    } else if (c == '\r') {
      // A CR that is the last byte held cannot be counted yet: an LF arriving with the next read
      // would count as a second line.
      if (begin_ + 1 == end_ && !at_end_) {  // is it CR LF?
        if (!FillMore()) return stopped_;
        continue;
      }
      ++begin_;
      if (begin_ < end_ && buffer_[begin_] == '\n') ++begin_;
    } else {
      return Status::kRow;
    }
    ++line_;
  }
}

// Leaves begin_ and line_ alone and reports positions through `parsed`, so it can be run again
// after a Fill or with another separator. `fields` only grows here; Next cuts it to the row's
// count.
CsvReader::Parse CsvReader::ParseRow(char separator, const uint8_t (&stops)[256],
                                     std::vector<std::string_view>& fields, Parsed& parsed) {
  const char* const text = buffer_.get();
  const size_t end = end_;
  size_t p = begin_;
  int64_t lines = 0;
  size_t count = 0;
  for (;;) {
    // Callers tell this from a row that merely needs more bytes by the amount held, which is then
    // over kMaxCsvRow + 1 too. Checking at each field also bounds `fields` for a row of nothing
    // but separators.
    if (p - begin_ > kMaxCsvRow + 1) return Parse::kNeedMore;  // too long, whatever follows
    if (count == fields.size()) fields.emplace_back();
    std::string_view& field = fields[count++];
    if (p < end && text[p] == '"') {
      size_t from = p + 1;
      std::string* joined = nullptr;  // the field, when it holds doubled quotes
      for (;;) {
        const void* found = std::memchr(text + from, '"', end - from);
        if (found == nullptr) {
          if (!at_end_) return Parse::kNeedMore;
          parsed.bad_column = count;
          return Parse::kNeverClosed;
        }
        const size_t quote = static_cast<const char*>(found) - text;
        // LF counts always and CR only without an LF after it, so CR LF is one line.
        for (size_t i = from; i < quote; ++i) {  // line ends inside the quotes
          if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == quote || text[i + 1] != '\n')))
            ++lines;
        }
        if (quote + 1 == end && !at_end_) return Parse::kNeedMore;  // a doubled quote?
        if (quote + 1 < end && text[quote + 1] == '"') {
          if (joined == nullptr) {
            while (unquoted_.size() < count) unquoted_.emplace_back();
            // A deque keeps its strings in place as it grows, so views of earlier fields in this
            // row stay valid.
            joined = &unquoted_[count - 1];
            joined->clear();
          }
          // Each piece takes along the first quote of a pair and `from` jumps over the second: for
          // "c""d" it appends c" and then d.
          joined->append(text + from, quote + 1 - from);
          from = quote + 2;
          continue;
        }
        if (joined != nullptr) {
          joined->append(text + from, quote - from);
          field = *joined;
        } else {
          field = std::string_view(text + from, quote - from);
        }
        p = quote + 1;
        break;
      }
      if (p < end && !stops[static_cast<uint8_t>(text[p])]) {
        parsed.bad_column = count;
        parsed.next = p;
        parsed.lines = lines;
        return Parse::kTextAfterQuote;
      }
    } else {
      const size_t start = p;
      while (p < end && !stops[static_cast<uint8_t>(text[p])]) ++p;
      if (p == end && !at_end_) return Parse::kNeedMore;
      field = std::string_view(text + start, p - start);
    }
    // A separator always opens another field, so "a," at the end of the input gives two, the last
    // one empty.
    if (p < end && text[p] == separator) {
      ++p;
      continue;
    }
    parsed.row_end = p;
    if (p < end) {
      if (text[p] == '\r') {
        if (p + 1 == end && !at_end_) return Parse::kNeedMore;  // is it CR LF?
        ++p;
        if (p < end && text[p] == '\n') ++p;
      } else {
        ++p;
      }
      ++lines;
    }
    parsed.fields = count;
    parsed.next = p;
    parsed.lines = lines;
    return Parse::kRow;
  }
}

// Drops bytes as it goes, so a row of any length passes through the fixed buffer. From Skip::kRow
// it reads the row again from its start, because only the quoting tells which line end closes it.
CsvReader::Status CsvReader::PassOver(Skip from) {
  enum class State { kFieldStart, kUnquoted, kQuoted, kQuote, kRestOfLine };
  State state = from == Skip::kRow ? State::kFieldStart : State::kRestOfLine;
  bool after_cr = false;  // in quotes: the byte before was CR
  for (;;) {
    if (begin_ == end_) {
      if (at_end_) return Status::kRow;
      if (!FillMore()) return stopped_;
      continue;
    }
    const char* const text = buffer_.get();
    const char c = text[begin_];
    switch (state) {
      case State::kFieldStart:
        if (c == '"') {
          ++begin_;
          state = State::kQuoted;
          after_cr = false;
        } else {
          // The byte is not consumed, so that a separator or line end after an empty field is
          // handled by kUnquoted.
          state = State::kUnquoted;
        }
        continue;
      case State::kUnquoted:
        while (begin_ < end_ && !stops_[static_cast<uint8_t>(text[begin_])]) ++begin_;
        if (begin_ == end_) continue;
        if (text[begin_] == separator_) {
          ++begin_;
          state = State::kFieldStart;
          continue;
        }
        break;  // the row's end
      case State::kQuoted:
        ++begin_;
        if (c == '"') {
          state = State::kQuote;
        } else if (c == '\r' || (c == '\n' && !after_cr)) {
          ++line_;
        }
        // Kept outside the buffer's positions, so a CR LF inside quotes counts once even when a
        // refill falls between the two.
        after_cr = c == '\r';
        continue;
      case State::kQuote:
        if (c == '"') {
          ++begin_;
          state = State::kQuoted;
          after_cr = false;
          continue;
        }
        if (c == separator_) {
          ++begin_;
          state = State::kFieldStart;
          continue;
        }
        if (c != '\r' && c != '\n') {
          state = State::kRestOfLine;
          continue;
        }
        break;  // the row's end
      case State::kRestOfLine:
        while (begin_ < end_ && text[begin_] != '\r' && text[begin_] != '\n') ++begin_;
        if (begin_ == end_) continue;
        break;  // the row's end
    }
    // At the line end that ends the row.
    const bool cr = buffer_[begin_++] == '\r';
    ++line_;
    if (cr) {
      if (begin_ == end_ && !at_end_ && !FillMore()) return stopped_;
      if (begin_ < end_ && buffer_[begin_] == '\n') ++begin_;
    }
    return Status::kRow;
  }
}

// Tries each candidate on the same row without taking it; Next then parses it again with the
// separator chosen. A candidate that finds the row malformed or too long is passed by like one
// with the wrong field count.
CsvReader::Status CsvReader::FindSeparator(std::vector<std::string_view>& fields) {
  for (const char candidate : kCsvSeparators) {
    uint8_t stops[256];
    MakeStops(candidate, stops);
    Parsed parsed;
    Parse result;
    while ((result = ParseRow(candidate, stops, fields, parsed)) == Parse::kNeedMore &&
           end_ - begin_ <= kMaxCsvRow + 1) {
      if (!FillMore()) return stopped_;
    }
    if (result == Parse::kRow && parsed.fields == fields_wanted_) {
      separator_ = candidate;
      MakeStops(separator_, stops_);
      return Status::kRow;
    }
  }
  separator_ = ',';
  separator_found_ = false;
  MakeStops(separator_, stops_);
  return Status::kRow;
}

CsvReader::Status CsvReader::Next(std::vector<std::string_view>& fields, std::string& error) {
  if (stopped_ != Status::kRow) return stopped_;
  if (pending_skip_ != Skip::kNone) {
    // Skipping waits for this call because refilling the buffer would have spoiled the fields just
    // handed out.
    const Status passed = PassOver(pending_skip_);
    if (passed != Status::kRow) return passed;
    pending_skip_ = Skip::kNone;
  }
  if (!started_) {
    started_ = true;
    while (end_ - begin_ < 3 && !at_end_) {
      if (!FillMore()) return stopped_;
    }
    byte_order_mark_ =
        std::string_view(buffer_.get() + begin_, end_ - begin_).starts_with("\xEF\xBB\xBF");
    if (byte_order_mark_) begin_ += 3;
  }
  if (const Status blank = SkipBlankLines(); blank != Status::kRow) return blank;
  // Counted before parsing, so malformed and too long rows have numbers as well.
  ++row_;
  row_line_ = line_;
  if (separator_ == 0) {
    if (const Status found = FindSeparator(fields); found != Status::kRow) return found;
  }

  Parsed parsed;
  for (;;) {
    const Parse result = ParseRow(separator_, stops_, fields, parsed);
    switch (result) {
      case Parse::kNeedMore:
        // The one byte over the limit is for the longest row with its CR, 65,537 bytes, where the
        // parser still has to see whether LF follows.
        if (end_ - begin_ > kMaxCsvRow + 1) {
          pending_skip_ = Skip::kRow;
          return Status::kTooLong;
        }
        if (!FillMore()) return stopped_;
        continue;
      case Parse::kRow:
        if (parsed.row_end - begin_ > kMaxCsvRow) {
          pending_skip_ = Skip::kRow;
          return Status::kTooLong;
        }
        fields.resize(parsed.fields);
        line_ += parsed.lines;
        begin_ = parsed.next;
        return Status::kRow;
      case Parse::kNeverClosed: {
        const bool too_long = end_ - begin_ > kMaxCsvRow;
        begin_ = end_;  // the rest of the input is inside the quotes
        if (too_long) return Status::kTooLong;
        error = "citationstegnet i kolonne " + std::to_string(parsed.bad_column) + " lukkes aldrig";
        fields.resize(parsed.bad_column);
        return Status::kMalformed;
      }
      case Parse::kTextAfterQuote:
        error = "tekst efter det afsluttende citationstegn i kolonne " +
                std::to_string(parsed.bad_column);
        fields.resize(parsed.bad_column);
        // Counts the line ends inside the quotes; PassOver adds the one that ends the row.
        line_ += parsed.lines;
        begin_ = parsed.next;
        pending_skip_ = Skip::kRestOfLine;
        return Status::kMalformed;
    }
  }
}

}  // namespace vimo
