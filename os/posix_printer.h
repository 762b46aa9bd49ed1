// The printer named by the settings VIMO_PRINTER and VIMO_PRINTER_CHARSET.
//
// VIMO_PRINTER is one of:
// - unset or empty: /dev/lp0 when it is a character device; otherwise the
//   print system's default destination, as `LC_ALL=C lpstat -d` names it
//   within 2 s, looked up again at each test write; each listing is then
//   a job of `lp -s`. Where there is neither, no printer is configured.
// - "cups:" or "cups:QUEUE": each listing is a job of `lp -s` (`-d QUEUE`).
// - "|command": each listing is piped to the command (by /bin/sh) as one
//   job.
// - a path: a device or named pipe, opened at start-up and kept open, or a
//   file, opened for each listing in append mode and closed after it, so a
//   listing always goes to the file now at that path.
// The print system is given UTF-8. A device, file or command is given the
// listing's code page 865 bytes as they are, or with
// VIMO_PRINTER_CHARSET=utf-8 in UTF-8: line ends and form feeds as they
// are, every other byte as the glyph the screen shows for it.
//
// Nothing is opened in a way that can block: a device that is off line or
// a pipe that nobody reads is not ready. The printer is not ready while it
// cannot be opened or a write to it fails; the next write tries again. The
// error line then names the path and what is wrong with it ("mappen findes
// ikke", "adgang nægtet", "ingen læser fra røret", ...), the start of a long
// path left out so that the line fits the printer dialog's row.
//
// A job (a command, or lp) runs in a process group of its own. One that
// cannot start, or ends with a failure before it took the test write, is
// not ready; one that fails later, or takes nothing (no byte read, not
// ended) for the stall limit, fails the listing. When its leader has ended,
// or is stopped at the stall limit, the whole group gets SIGTERM, and
// SIGKILL after a grace of 2 s if anything of it is left, before the
// leader is reaped: nothing the job started outlives it. The last line the
// job wrote on standard error is kept for the user. A command that stops
// reading fails the write rather than ending the program only while
// SIGPIPE is ignored, as the terminal backend has it while it is open.
#ifndef VIMO_OS_POSIX_PRINTER_H_
#define VIMO_OS_POSIX_PRINTER_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "os/child_process.h"
#include "os/printer_device.h"
#include "os/wait_clock.h"

namespace vimo {

struct PrinterSettings {
  std::string printer;  // VIMO_PRINTER
  std::string charset;  // VIMO_PRINTER_CHARSET
  std::string default_device = "/dev/lp0";
  int stall_limit_ms = kPrinterStallLimitMs;
};

class PosixPrinter : public PrinterDevice {
 public:
  explicit PosixPrinter(PrinterSettings settings, WaitClock& clock = SystemWaitClock());
  ~PosixPrinter() override;
  PosixPrinter(const PosixPrinter&) = delete;
  PosixPrinter& operator=(const PosixPrinter&) = delete;

  // Opens a device or pipe at start-up; one that is not there stays closed.
  void OpenAtStart();
  bool Write(std::string_view bytes) override;
  bool EndJob() override;
  std::string Failure() const override { return failure_; }
  std::string ErrorLine() const override { return error_line_; }

 private:
  enum class Kind { kPath, kCommand, kPrintSystem, kDefault };

  bool Open();
  bool OpenPath(const std::string& path);
  bool StartJob(std::vector<std::string> argv, bool utf8);
  std::optional<std::string> DefaultDestination();
  // After the test write: waits a moment for the job to take the byte, and
  // fails when it ends with a failure first.
  bool JobStarted();
  // Closes the job's input; with `wait`, waits for it to end (within the
  // stall limit); ends its group and reaps it. False when it did not end
  // well (or, without `wait`, at all).
  bool FinishJob(bool wait);
  // Closes the device, pipe or file; the next write opens it again.
  void CloseDevice();
  // Waits for a printer that takes no bytes now; true when it may again.
  bool WaitWritable(int fd, int patience_ms);

  const PrinterSettings settings_;
  WaitClock& clock_;
  Kind kind_ = Kind::kPath;
  std::string target_;         // the path, the command or the queue
  bool utf8_setting_ = false;  // VIMO_PRINTER_CHARSET=utf-8
  bool charset_known_ = true;  // VIMO_PRINTER_CHARSET is one we know
  int fd_ = -1;                // an open device, pipe or file
  std::string path_;           // where fd_ was opened
  bool per_listing_ = false;   // a regular file: closed after each listing
  std::unique_ptr<ChildProcess> job_;
  bool utf8_ = false;    // the open channel takes UTF-8
  bool in_job_ = false;  // a write of the current listing has succeeded
  std::string failure_;
  std::string error_line_;
};

}  // namespace vimo

#endif  // VIMO_OS_POSIX_PRINTER_H_
