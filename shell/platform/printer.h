// The printer channel: a text channel whose bytes pass unchanged.
#ifndef VIMO_SHELL_PLATFORM_PRINTER_H_
#define VIMO_SHELL_PLATFORM_PRINTER_H_

#include <cstdint>
#include <string_view>

namespace vimo {

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // Sends the bytes; false while the printer is not ready.
  virtual bool Write(std::string_view bytes) = 0;
  // The listing is complete: a job-based printer starts printing it.
  virtual void EndJob() = 0;
};

// The test write: reports whether the printer took the bytes.
bool PrinterTestWrite(std::string_view bytes);

// Printer writes of a listing. A failure ends the run with error 160.
void Print(std::string_view bytes);
void PrintNumber(int64_t value, int width = 0);
void PrintLineEnd();  // bytes 13, 10

// Ends the printed job.
void PrinterEndJob();

}  // namespace vimo

#endif  // VIMO_SHELL_PLATFORM_PRINTER_H_
