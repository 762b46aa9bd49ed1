// The time and the waits of the routines that wait on child processes and
// file descriptors (the printer), so that tests can run them on virtual time.
#ifndef VIMO_OS_WAIT_CLOCK_H_
#define VIMO_OS_WAIT_CLOCK_H_

#include <poll.h>

#include <cstddef>
#include <cstdint>

namespace vimo {

class WaitClock {
 public:
  virtual ~WaitClock() = default;
  // A steadily rising count of milliseconds.
  virtual int64_t NowMs() = 0;
  // As poll(2) with a timeout of at least 0: waits at most `timeout_ms`
  // until one of `fds` is ready; with no fds, simply waits.
  virtual int Poll(pollfd* fds, size_t count, int timeout_ms) = 0;
};

// The machine's monotonic clock and poll(2).
WaitClock& SystemWaitClock();

}  // namespace vimo

#endif  // VIMO_OS_WAIT_CLOCK_H_
