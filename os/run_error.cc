/*
 * Maps a failed call's errno to a run-time error number, words the number in Danish and builds the
 * report that a ProgramExit carries. RunErrorExit only returns that exit, so a caller can hold it;
 * RunError throws it at once.
 */
#include "os/run_error.h"

#include <cerrno>

#include "os/cp865.h"

namespace vimo {

// The empty report marks a normal end, even where `code` is not 0.
void EndRun(int code) { throw ProgramExit{code, {}}; }

std::string_view RunErrorMeaning(int code) {
  switch (code) {
    case kFileNotFound: return "filen findes ikke";
    case kPathNotFound: return "stien findes ikke";
    case kTooManyOpenFiles: return "for mange åbne filer";
    case kFileAccessDenied: return "adgang nægtet";
    case kInvalidFileHandle: return "ugyldigt filhåndtag";
    case kDiskReadError: return "læsefejl på disken";
    case kDiskWriteError: return "skrivefejl på disken";
    case kFileNotOpen: return "filen er ikke åben";
    case kInvalidNumericFormat: return "ugyldigt talformat";
    case kDeviceWriteFault: return "skrivefejl på enheden";
    case kDeviceReadFault: return "læsefejl på enheden";
    case kHardwareFailure: return "hardwarefejl";
    case kHeapOverflow: return "ikke nok hukommelse";
    default: return "ukendt fejl";
  }
}

void RunError(int code, std::string_view operation, std::string_view file) {
  throw RunErrorExit(code, operation, file);
}

// Code 2, operation "reset" and file "A.DAT" give "vimo: køretidsfejl 2 (filen findes ikke): reset
// 'A.DAT'".
ProgramExit RunErrorExit(int code, std::string_view operation, std::string_view file) {
  std::string report = "vimo: køretidsfejl " + std::to_string(code) + " (";
  report += RunErrorMeaning(code);
  report += "): ";
  report += operation;
  // Only the file name is converted; `operation` goes in unchanged, so it must already be UTF-8.
  if (!file.empty()) report += " '" + Cp865ToUtf8(file) + "'";
  return ProgramExit{code, report};
}

// The fallback tells reading from writing where errno cannot: EIO gives 100 in
// StandardInput::Read, while ENOSPC gives 101 whatever the fallback.
RunErrorCode RunErrorFromErrno(int error, RunErrorCode fallback) {
  switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EXDEV: return kPathNotFound;  // a link out of the directory
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return kFileAccessDenied;
    case EBADF: return kInvalidFileHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskWriteError;
    default: return fallback;
  }
}

}  // namespace vimo
