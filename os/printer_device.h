// The printer device: what the program needs of the machine's printer, a
// text channel whose bytes pass unchanged. PosixPrinter is the real one; the
// virtual console captures what is printed.
#ifndef VIMO_OS_PRINTER_DEVICE_H_
#define VIMO_OS_PRINTER_DEVICE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace vimo {

// How long a printer may take nothing (no byte taken, a job's command not
// ended) before the listing fails with a device write fault.
inline constexpr int kPrinterStallLimitMs = 30000;

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // Sends the bytes; false while the printer is not ready or when it failed.
  virtual bool Write(std::string_view bytes) = 0;
  // The listing is complete: a job-based printer prints it. False when the
  // job failed.
  virtual bool EndJob() = 0;
  // What went wrong in the last failed Write or EndJob, for the report;
  // empty when there is nothing to add.
  virtual std::string Failure() const { return {}; }
  // A line for the user about the last failed Write or EndJob, in code
  // page 865: that no printer is configured, the last line a print command
  // wrote on standard error, or a printer path and what is wrong with it;
  // empty when there is none.
  virtual std::string ErrorLine() const { return {}; }

  // Called about once a second while a Write or EndJob waits, with how long
  // the printer has taken nothing (milliseconds).
  using WaitNotice = std::function<void(int64_t idle_ms)>;
  void SetWaitNotice(WaitNotice notice) { notice_ = std::move(notice); }

 protected:
  void NoticeWait(int64_t idle_ms) const {
    if (notice_) notice_(idle_ms);
  }

 private:
  WaitNotice notice_;
};

}  // namespace vimo

#endif  // VIMO_OS_PRINTER_DEVICE_H_
