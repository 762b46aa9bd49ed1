// The one platform the program runs on: a backend, the directory, the
// printer, and the console state above them.
#ifndef VIMO_PLATFORM_PLATFORM_H_
#define VIMO_PLATFORM_PLATFORM_H_

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/disk.h"
#include "platform/printer.h"
#include "platform/screen.h"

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
};

Platform& CurrentPlatform();

// Installs a fresh console (blank screen, no keys, no typed line) over the
// given backend, directory and printer.
void InstallPlatform(Backend& backend, Disk& disk, PrinterDevice& printer);

}  // namespace vimo

#endif  // VIMO_PLATFORM_PLATFORM_H_
