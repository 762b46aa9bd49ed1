// How a run ends: EndRun for the program's own exits, RunError for a failure
// that the program does not answer itself.
//
// Both throw ProgramExit, which unwinds to main (or to the test harness);
// main restores the terminal, prints the report and exits with the code.
#ifndef VIMO_OS_RUN_ERROR_H_
#define VIMO_OS_RUN_ERROR_H_

#include <string>
#include <string_view>

namespace vimo {

// DOS run-time error numbers; the number is also the exit code.
enum RunErrorCode : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kFileAccessDenied = 5,
  kInvalidFileHandle = 6,
  kDiskReadError = 100,
  kDiskWriteError = 101,
  kFileNotOpen = 103,
  kInvalidNumericFormat = 106,
  kDeviceWriteFault = 160,
  kDeviceReadFault = 161,
  kHardwareFailure = 162,
  kHeapOverflow = 203,
};

struct ProgramExit {
  int code = 0;
  std::string report;  // empty for a normal end; else the line(s) for stderr
};

[[noreturn]] void EndRun(int code);

// Ends the run with the report "køretidsfejl <code> (<meaning>): <operation>
// '<file>'". `file` is code page 865, as the program holds names.
[[noreturn]] void RunError(int code, std::string_view operation, std::string_view file = {});

// The end that RunError throws.
ProgramExit RunErrorExit(int code, std::string_view operation, std::string_view file = {});

// The Danish meaning of a run-time error number.
std::string_view RunErrorMeaning(int code);

// The run-time error number for a failed system call's errno.
RunErrorCode RunErrorFromErrno(int error, RunErrorCode fallback);

}  // namespace vimo

#endif  // VIMO_OS_RUN_ERROR_H_
