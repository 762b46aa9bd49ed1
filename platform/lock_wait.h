// Waiting for a lock that another program holds, without ever blocking in
// the lock call itself: the lock is tried without waiting, again and again,
// with the clock seam between the tries.
#ifndef VIMO_PLATFORM_LOCK_WAIT_H_
#define VIMO_PLATFORM_LOCK_WAIT_H_

#include <cstdint>
#include <functional>

#include "platform/disk.h"

namespace vimo {

// How often a lock held by another program is tried again.
inline constexpr int kLockRetryMs = 50;

// The clock of a program without a console (vimo-csv): a steadily rising
// count of milliseconds and a sleep.
struct WaitClock {
  std::function<int64_t()> now_ms;
  std::function<void(int ms)> sleep_ms;
};
// The system's steady clock and nanosleep.
const WaitClock& SystemWaitClock();

// Takes the lock, trying it every kLockRetryMs until `timeout_ms` have
// passed (0 or less: once). kBusy when another program still held it at
// the end; kUnsupported when the file system keeps no locks (go on
// without).
TryLockResult LockWithin(DiskFile& file, uint64_t offset, uint64_t length, bool exclusive,
                         int64_t timeout_ms, const WaitClock& clock = SystemWaitClock());

}  // namespace vimo

#endif  // VIMO_PLATFORM_LOCK_WAIT_H_
