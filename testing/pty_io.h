// The far side of a pseudo-terminal, for the tests and benchmarks that run
// the terminal backend or the whole program on one: set its size, type into
// it and read back what was sent to the terminal.
#ifndef VIMO_TESTING_PTY_IO_H_
#define VIMO_TESTING_PTY_IO_H_

#include <string>
#include <string_view>

namespace vimo {

// The window size the terminal reports; false when the pty refuses it.
bool SetPtySize(int master, int columns, int rows);
// Types `bytes` in one write; false when not all of them were taken.
bool TypeIntoPty(int master, std::string_view bytes);
// What the terminal sent, read until nothing has come for `quiet_ms` or the
// other side has closed.
std::string ReadPtyUntilQuiet(int master, int quiet_ms);
// Reads quiet spell by quiet spell until `text` has come or `limit_ms` have
// passed; returns all that came.
std::string ReadPtyUntil(int master, std::string_view text, int limit_ms, int quiet_ms);

}  // namespace vimo

#endif  // VIMO_TESTING_PTY_IO_H_
