// The printer named by the setting VIMO_PRINTER.
//
// A path (a device such as /dev/lp0, or a file, written in append mode), or
// "|command": each printed listing is piped to the command as one job.
// Unset, the printer is /dev/lp0. The printer is not ready while it cannot
// be opened or a write to it fails; the next write tries to open it again.
//
// A command that stops reading fails the write rather than ending the
// program only while SIGPIPE is ignored, as the terminal backend has it
// while it is open.
#ifndef VIMO_SHELL_PLATFORM_POSIX_PRINTER_H_
#define VIMO_SHELL_PLATFORM_POSIX_PRINTER_H_

#include <sys/types.h>

#include <string>

#include "shell/platform/printer.h"

namespace vimo {

class PosixPrinter : public PrinterDevice {
 public:
  // `setting` is the value of VIMO_PRINTER; empty means /dev/lp0.
  explicit PosixPrinter(std::string setting);
  ~PosixPrinter() override;

  // Opens the printer at start-up; a printer that is not there stays closed.
  void OpenAtStart();
  bool Write(std::string_view bytes) override;
  void EndJob() override;

 private:
  bool Open();
  void CloseChannel();

  std::string path_;     // device or file
  std::string command_;  // or the command that takes each job
  int fd_ = -1;
  pid_t child_ = -1;
  bool in_job_ = false;  // a write of the current listing has succeeded
};

}  // namespace vimo

#endif  // VIMO_SHELL_PLATFORM_POSIX_PRINTER_H_
