/*
 * Moves bytes through descriptors 0 and 1 and hands back failed calls as run-time error numbers.
 * Input waits under the stop signals before each read; output loops until all bytes are out or an
 * error ends it.
 */
#include "os/posix_stream.h"

#include <unistd.h>

#include <cerrno>

#include "os/run_error.h"
#include "os/stop_signals.h"

namespace vimo {

ByteInput::Status StandardInput::Read(char* buffer, size_t n, size_t* got) {
  *got = 0;
  for (;;) {
    if (!WaitReadableUnlessStopped(STDIN_FILENO)) return Status::kStopped;
    const ssize_t r = ::read(STDIN_FILENO, buffer, n);
    if (r > 0) {
      *got = static_cast<size_t>(r);
      return Status::kData;
    }
    // `n` must be above 0: a read of 0 bytes also returns 0 and would pass for the end.
    if (r == 0) return Status::kEnd;
    // Nothing was read, so waiting again loses no input and lets a stop end the loop.
    if (errno == EINTR || errno == EAGAIN) continue;
    failure_ = RunErrorFromErrno(errno, kDiskReadError);
    return Status::kFailed;
  }
}

DiskError StandardOutput::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t w = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return RunErrorFromErrno(errno, kDiskWriteError);
    if (w == 0) return kDiskWriteError;
    bytes.remove_prefix(static_cast<size_t>(w));
  }
  return {};
}

}  // namespace vimo
