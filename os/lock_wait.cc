/*
 * Takes a file lock by repeated tries that do not block. LockWithin hands a deadline waiter to
 * AwaitLock, which wraps the file's TryLock in a callback for the waiter to call.
 */
#include "os/lock_wait.h"

#include <algorithm>

namespace vimo {

TryLockResult AwaitLock(DiskFile& file, uint64_t offset, uint64_t length, bool exclusive,
                        LockWaiter& waiter) {
  return waiter.Await([&] { return file.TryLock(offset, length, exclusive); });
}

TryLockResult DeadlineLockWaiter::Await(const std::function<TryLockResult()>& try_lock) {
  // A negative timeout counts as 0, which still allows one try.
  const int64_t deadline = clock_.NowMs() + std::max<int64_t>(timeout_ms_, 0);
  for (;;) {
    const TryLockResult result = try_lock();
    if (result != TryLockResult::kBusy) return result;
    const int64_t left = deadline - clock_.NowMs();
    if (left <= 0) return result;
    // Cutting the sleep to the time left puts a last try at the deadline.
    clock_.Poll(nullptr, 0, static_cast<int>(std::min<int64_t>(left, kLockRetryMs)));
  }
}

TryLockResult LockWithin(DiskFile& file, uint64_t offset, uint64_t length, bool exclusive,
                         int64_t timeout_ms, WaitClock& clock) {
  DeadlineLockWaiter waiter(timeout_ms, clock);
  return AwaitLock(file, offset, length, exclusive, waiter);
}

}  // namespace vimo
