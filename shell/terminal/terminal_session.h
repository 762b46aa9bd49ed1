// Opening the terminal backend on given descriptors, for the tests that run
// it over a pseudo-terminal. The program uses TerminalBackend::Open.
#ifndef VIMO_SHELL_TERMINAL_TERMINAL_SESSION_H_
#define VIMO_SHELL_TERMINAL_TERMINAL_SESSION_H_

#include <memory>
#include <string>

#include "shell/terminal/terminal_backend.h"
#include "shell/terminal/terminal_charset.h"

namespace vimo {

// Like TerminalBackend::Open, with input from `input_fd`, output to
// `output_fd` and the terminal type `term` (null: $TERM). Only one backend
// may be open at a time: it owns the process's signal handlers.
// `charset` is the character set the terminal speaks (UTF-8 unless given).
std::unique_ptr<TerminalBackend> OpenTerminal(int input_fd, int output_fd, const char* term,
                                              std::string* error,
                                              const TerminalCharset& charset = TerminalCharset());

// How long the terminal may pause inside an escape sequence.
inline constexpr int kEscapeDelayMs = 25;

}  // namespace vimo

#endif  // VIMO_SHELL_TERMINAL_TERMINAL_SESSION_H_
