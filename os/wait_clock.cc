/*
 * Serves WaitClock from CLOCK_MONOTONIC and poll(2) through one shared object without state, so
 * setting the wall clock does not disturb measured waits.
 */
#include "os/wait_clock.h"

#include <time.h>

namespace vimo {
namespace {

class SystemClock : public WaitClock {
 public:
  int64_t NowMs() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Rounded down: 2 s and 1999999 ns give 2001.
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }
  int Poll(pollfd* fds, size_t count, int timeout_ms) override {
    return ::poll(fds, count, timeout_ms);
  }
};

}  // namespace

WaitClock& SystemWaitClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace vimo
