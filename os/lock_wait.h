// Waiting for a lock that another program holds, without ever blocking in
// the lock call itself: the lock is tried without waiting, again and again,
// and the program decides how it waits between the tries. The program with
// a console reads keys and shows a notice meanwhile (console/lock_wait.h);
// vimo-csv waits on its clock until a limit.
#ifndef VIMO_OS_LOCK_WAIT_H_
#define VIMO_OS_LOCK_WAIT_H_

#include <cstdint>
#include <functional>

#include "os/disk.h"
#include "os/wait_clock.h"

namespace vimo {

// How often a lock held by another program is tried again.
inline constexpr int kLockRetryMs = 50;

// How a program waits while another program holds a lock it needs.
class LockWaiter {
 public:
  virtual ~LockWaiter() = default;
  // Calls `try_lock` until it gives other than kBusy, waiting between the
  // tries in this program's way, and returns its last answer: kBusy when
  // the waiter gave up. A waiter may also end the wait by throwing.
  virtual TryLockResult Await(const std::function<TryLockResult()>& try_lock) = 0;
};

// Takes a lock on `length` bytes of `file` from `offset` (0: to any
// length) through `waiter`.
TryLockResult AwaitLock(DiskFile& file, uint64_t offset, uint64_t length, bool exclusive,
                        LockWaiter& waiter);

// A waiter for a program without a console: tries every kLockRetryMs on
// `clock` until `timeout_ms` have passed (0 or less: once).
class DeadlineLockWaiter : public LockWaiter {
 public:
  explicit DeadlineLockWaiter(int64_t timeout_ms, WaitClock& clock = SystemWaitClock())
      : timeout_ms_(timeout_ms), clock_(clock) {}
  TryLockResult Await(const std::function<TryLockResult()>& try_lock) override;

 private:
  int64_t timeout_ms_;
  WaitClock& clock_;
};

// AwaitLock with a DeadlineLockWaiter: kBusy when another program still
// held the lock at the end; kUnsupported when the file system keeps no
// locks (go on without).
TryLockResult LockWithin(DiskFile& file, uint64_t offset, uint64_t length, bool exclusive,
                         int64_t timeout_ms, WaitClock& clock = SystemWaitClock());

}  // namespace vimo

#endif  // VIMO_OS_LOCK_WAIT_H_
