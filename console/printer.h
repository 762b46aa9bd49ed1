// The printer channel of the console: the listing's writes to the printer
// device, with the screen shown before each and a notice while it waits.
#ifndef VIMO_CONSOLE_PRINTER_H_
#define VIMO_CONSOLE_PRINTER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "os/printer_device.h"

namespace vimo {

// The test write: reports whether the printer took the bytes.
bool PrinterTestWrite(std::string_view bytes);
// After a failed test write: what the user is told about it, if anything.
std::string PrinterErrorLine();

// Printer writes of a listing. A failure ends the run with error 160, the
// printer's error line, if any, on a line after the report.
void Print(std::string_view bytes);
void PrintNumber(int64_t value, int width = 0);
void PrintLineEnd();  // bytes 13, 10

// Ends the printed job; a job that failed ends the run with error 160.
void PrinterEndJob();

}  // namespace vimo

#endif  // VIMO_CONSOLE_PRINTER_H_
