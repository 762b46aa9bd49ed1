/*
 * Holds the one Platform as a function-local static; installing resets it in place, so references
 * taken earlier still refer to it.
 */
#include "console/platform.h"

namespace vimo {
namespace {

Platform& Instance() {
  static Platform platform;
  return platform;
}

}  // namespace

Platform& CurrentPlatform() { return Instance(); }

void InstallPlatform(Backend& backend, Disk& disk, PrinterDevice& printer) {
  Platform& p = Instance();
  p = Platform{};
  p.backend = &backend;
  p.disk = &disk;
  p.printer = &printer;
}

}  // namespace vimo
