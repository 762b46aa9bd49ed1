// What the backend reads from the terminal's terminfo entry: the codes the
// renderer draws with, the bytes that start and give back the terminal, and
// the terminal's own strings for the extended keys.
#ifndef VIMO_TERMINAL_TERMINAL_SETUP_H_
#define VIMO_TERMINAL_TERMINAL_SETUP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/key_codes.h"
#include "terminal/terminal_renderer.h"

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
    {"kf1", kScanF1},     {"kf2", kScanF2},     {"kf3", kScanF3},    {"kf4", kScanF4},
    {"kf5", kScanF5},     {"kf6", kScanF6},     {"kf7", kScanF7},    {"kf8", kScanF8},
    {"kf9", kScanF9},     {"kf10", kScanF10},   {"kf11", kScanF11},  {"kf12", kScanF12},
    {"khome", kScanHome}, {"kcuu1", kScanUp},   {"kpp", kScanPgUp},  {"kcub1", kScanLeft},
    {"kcuf1", kScanRight}, {"kend", kScanEnd},  {"kcud1", kScanDown}, {"knp", kScanPgDn},
    {"kich1", kScanIns},  {"kdch1", kScanDel},  {"kcbt", kScanShiftTab},
};
// clang-format on

// DECSET 1036, xterm's metaSendsEscape: set at the start and at every
// resume, reset at every way out.
inline constexpr char kMetaSendsEscapeOn[] = "\033[?1036h";
inline constexpr char kMetaSendsEscapeOff[] = "\033[?1036l";

// Reads the setup from the entry terminfo::Load loaded for `term_name`.
// Nothing, with a one-line Danish reason in `error`, when the terminal
// cannot move its cursor.
std::optional<TerminalSetup> ReadTerminalSetup(const std::string& term_name, std::string* error);

}  // namespace vimo

#endif  // VIMO_TERMINAL_TERMINAL_SETUP_H_
