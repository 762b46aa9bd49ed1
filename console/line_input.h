// Typed lines and the reads from them.
//
// A line is edited at the cursor with echo: at most 126 characters,
// Backspace removes the last one, Escape the whole line, Enter ends it and
// moves to column 1 of the next row. Reads take from the current line and
// edit a new one when it is used up.
#ifndef VIMO_CONSOLE_LINE_INPUT_H_
#define VIMO_CONSOLE_LINE_INPUT_H_

#include <cstdint>
#include <optional>
#include <string>

namespace vimo {

inline constexpr int kMaxLineLength = 126;

// The text up to the line end, at most `capacity` characters; the rest of
// the line stays for the next read.
std::string ReadText(int capacity);
// One character; the line end (13) on an empty line.
uint8_t ReadChar();
// A whole number or a real: blanks and line ends before it are passed over
// (an empty line waits for another), then the characters up to the next
// blank must form the number. On failure they are consumed, nothing is
// returned, and the rest of the line stays for the next read.
std::optional<int64_t> ReadInteger();
std::optional<double> ReadReal();
// Discards the rest of the current line.
void FinishLine();

// A typed line as a text of `capacity` characters; the rest is discarded.
std::string ReadLine(int capacity);
// The answer to a question: the first character of a typed line (13 for an
// empty line); the rest is discarded.
uint8_t ReadAnswer();

}  // namespace vimo

#endif  // VIMO_CONSOLE_LINE_INPUT_H_
