// The one platform the program runs on: a backend, the directory, the
// printer, and the console state above them.
#ifndef VIMO_CONSOLE_PLATFORM_H_
#define VIMO_CONSOLE_PLATFORM_H_

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/row_notice.h"
#include "console/screen.h"
#include "os/disk.h"
#include "os/printer_device.h"

namespace vimo {

struct Platform {
  Backend* backend = nullptr;
  Disk* disk = nullptr;
  PrinterDevice* printer = nullptr;

  ScreenModel screen;
  std::deque<KeyByte> keys;  // key codes read from the backend, not yet taken
  // The typed line being read, with its line end, and how far it is read;
  // `has_line` is false when a read must edit a new line.
  std::string line;
  size_t line_position = 0;
  bool has_line = false;
  // The names a file search found, and how many of them were given.
  std::vector<std::string> search_results;
  size_t search_next = 0;
  uint64_t random_state = 0x853C49E6748FEA9BULL;
  int64_t last_idle_poll_ms = INT64_MIN / 2;  // see KeyWaiting
  std::optional<RowNotice> notice;            // shown over row 24 (row_notice.h)
};

Platform& CurrentPlatform();

// When keys[at] is the 0 of an ALT key that came as ESC and a character
// (KeyByte::escaped) and that ALT key is none of `alt_scans`, it and its
// scan code become Escape and that character.
void SettleEscapedAltKey(std::deque<KeyByte>& keys, size_t at, std::span<const uint8_t> alt_scans);

// Installs a fresh console (blank screen, no keys, no typed line) over the
// given backend, directory and printer.
void InstallPlatform(Backend& backend, Disk& disk, PrinterDevice& printer);

}  // namespace vimo

#endif  // VIMO_CONSOLE_PLATFORM_H_
