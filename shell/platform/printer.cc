/*
 * Passes listing bytes to the current platform's printer: PrinterTestWrite hands the result back,
 * while Print, which the number and line-end helpers go through, turns a refused write into a run
 * error.
 */
#include "shell/platform/printer.h"

#include "shell/platform/numbers.h"
#include "shell/platform/platform.h"
#include "shell/platform/run_error.h"

namespace vimo {

bool PrinterTestWrite(std::string_view bytes) { return CurrentPlatform().printer->Write(bytes); }

void Print(std::string_view bytes) {
  if (!CurrentPlatform().printer->Write(bytes))
    RunError(kDeviceWriteFault, "udskrift til printeren");
}

void PrintNumber(int64_t value, int width) { Print(FormatInteger(value, width)); }

void PrintLineEnd() { Print("\r\n"); }

void PrinterEndJob() { CurrentPlatform().printer->EndJob(); }

}  // namespace vimo
