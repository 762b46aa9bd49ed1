/*
 * Tries a file lock without blocking and sleeps between tries, with time and sleep both taken from
 * a WaitClock that the caller may replace.
 */
#include "platform/lock_wait.h"

#include <time.h>

#include <algorithm>
#include <cerrno>

namespace vimo {

const WaitClock& SystemWaitClock() {
  static const WaitClock clock = {
      [] {
        timespec now;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
      },
      [](int ms) {
        timespec wait = {ms / 1000, (ms % 1000) * 1000000L};
        // A signal ends nanosleep early with the unslept time in wait, so the loop sleeps only the
        // rest.
        while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
      },
  };
  return clock;
}

TryLockResult LockWithin(DiskFile& file, uint64_t offset, uint64_t length, bool exclusive,
                         int64_t timeout_ms, const WaitClock& clock) {
  const int64_t deadline = clock.now_ms() + std::max<int64_t>(timeout_ms, 0);
  for (;;) {
    const TryLockResult result = file.TryLock(offset, length, exclusive);
    if (result != TryLockResult::kBusy) return result;
    const int64_t left = deadline - clock.now_ms();
    if (left <= 0) return result;
    // The last sleep is cut to the time left: for 60 ms, 50 and then 10.
    clock.sleep_ms(static_cast<int>(std::min<int64_t>(left, kLockRetryMs)));
  }
}

}  // namespace vimo
