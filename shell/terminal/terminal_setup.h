// What the backend reads from the terminal's terminfo entry: the codes the
// renderer draws with, the bytes that start and give back the terminal, and
// the terminal's own strings for the extended keys.
#ifndef VIMO_SHELL_TERMINAL_TERMINAL_SETUP_H_
#define VIMO_SHELL_TERMINAL_TERMINAL_SETUP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/terminal/terminal_renderer.h"

namespace vimo {

struct TerminalSetup {
  TerminalCodes codes;
  std::string start;    // automatic margins off
  std::string restore;  // normal attributes, margins back, cursor shown
  std::string bell;
  // The terminal's string for an extended key, and the key's scan code.
  std::vector<std::pair<std::string, uint8_t>> keys;
};

// A key capability of terminfo and the scan code of its key.
struct KeyCapability {
  const char* name;  // "kf1"
  uint8_t scan_code;
};
// clang-format off
inline constexpr KeyCapability kKeyCapabilities[] = {
    {"kf1", 59},   {"kf2", 60},   {"kf3", 61},   {"kf4", 62},   {"kf5", 63},   {"kf6", 64},
    {"kf7", 65},   {"kf8", 66},   {"kf9", 67},   {"kf10", 68},  {"kf11", 133}, {"kf12", 134},
    {"khome", 71}, {"kcuu1", 72}, {"kpp", 73},   {"kcub1", 75}, {"kcuf1", 77}, {"kend", 79},
    {"kcud1", 80}, {"knp", 81},   {"kich1", 82}, {"kdch1", 83}, {"kcbt", 15},
};
// clang-format on

// Reads the setup from the entry terminfo::Load loaded for `term_name`.
// Nothing, with a one-line Danish reason in `error`, when the terminal
// cannot move its cursor.
std::optional<TerminalSetup> ReadTerminalSetup(const std::string& term_name, std::string* error);

}  // namespace vimo

#endif  // VIMO_SHELL_TERMINAL_TERMINAL_SETUP_H_
