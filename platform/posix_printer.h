// The printer named by the setting VIMO_PRINTER.
//
// A path (a device such as /dev/lp0, a named pipe, or a file, written in
// append mode), or "|command": each printed listing is piped to the command
// as one job. Unset, the printer is /dev/lp0.
//
// A device or pipe is opened at start-up and kept open; a regular file (or
// a path where none exists yet) is opened for each listing and closed after
// it, so a listing always goes to the file now at that path. Nothing is
// opened in a way that can block: a device that is off line or a pipe that
// nobody reads is not ready. The printer is not ready while it cannot be
// opened or a write to it fails; the next write tries to open it again.
//
// A command that cannot start, or ends with a failure before it took the
// test write, is not ready; one that fails later, or takes nothing (no byte
// read, not ended) for the stall limit, fails the listing and is ended
// (SIGTERM, then SIGKILL). A command that stops reading fails the write
// rather than ending the program only while SIGPIPE is ignored, as the
// terminal backend has it while it is open.
#ifndef VIMO_PLATFORM_POSIX_PRINTER_H_
#define VIMO_PLATFORM_POSIX_PRINTER_H_

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/printer.h"

namespace vimo {

class PosixPrinter : public PrinterDevice {
 public:
  // `setting` is the value of VIMO_PRINTER; empty means /dev/lp0.
  explicit PosixPrinter(std::string setting, int stall_limit_ms = kPrinterStallLimitMs);
  ~PosixPrinter() override;

  // Opens a device or pipe at start-up; one that is not there stays closed.
  void OpenAtStart();
  bool Write(std::string_view bytes) override;
  bool EndJob() override;
  std::string Failure() const override { return failure_; }

 private:
  bool Open();
  bool StartCommand();
  // After the test write: waits a moment for the command to take the byte,
  // and fails when it ends with a failure first.
  bool CommandStarted();
  // Closes the channel; for a command, waits for it to end (within the
  // stall limit, else ends it) and returns whether it ended well.
  bool CloseChannel();
  // Reaps the command if it has ended; true when it has.
  bool Reap(bool wait);
  void EndCommand();
  bool CommandSucceeded();

  std::string path_;     // device or file
  std::string command_;  // or the command that takes each job
  const int stall_limit_ms_;
  int fd_ = -1;
  bool per_listing_ = false;  // a regular file: closed after each listing
  pid_t child_ = -1;
  int child_status_ = 0;  // as waitpid gives it, once reaped
  bool child_reaped_ = false;
  bool in_job_ = false;  // a write of the current listing has succeeded
  std::string failure_;
};

}  // namespace vimo

#endif  // VIMO_PLATFORM_POSIX_PRINTER_H_
