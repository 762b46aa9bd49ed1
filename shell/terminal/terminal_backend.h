// The real console: the user's terminal on standard input and output.
#ifndef VIMO_SHELL_TERMINAL_TERMINAL_BACKEND_H_
#define VIMO_SHELL_TERMINAL_TERMINAL_BACKEND_H_

#include <memory>
#include <string>

#include "shell/platform/backend.h"

namespace vimo {

class TerminalBackend : public Backend {
 public:
  // Takes over the terminal. Returns null, with `error` set to a one-line
  // Danish reason, when standard input or output is not a terminal or the
  // terminal type is unknown.
  static std::unique_ptr<TerminalBackend> Open(std::string* error);
  // Gives the terminal back as it was, cursor shown; what the program drew
  // stays on the screen.
  ~TerminalBackend() override = default;
};

}  // namespace vimo

#endif  // VIMO_SHELL_TERMINAL_TERMINAL_BACKEND_H_
