/*
 * Every Open fails: it sets a message and returns null.
 */
#include "shell/terminal_backend.h"

namespace vimo {

std::unique_ptr<TerminalBackend> TerminalBackend::Open(std::string* error) {
  *error = "terminalen er ikke bygget endnu";
  return nullptr;
}

}  // namespace vimo
