// Waiting for a lock that another program holds, without ever blocking in
// the lock call itself: the lock is tried without waiting, again and again,
// with the clock seam between the tries.
#ifndef VIMO_PLATFORM_LOCK_WAIT_H_
#define VIMO_PLATFORM_LOCK_WAIT_H_

#include <cstdint>

#include "platform/disk.h"
#include "platform/wait_clock.h"

namespace vimo {

// How often a lock held by another program is tried again.
inline constexpr int kLockRetryMs = 50;
// How long the program waits for a lock before it says so.
inline constexpr int kLockNoticeAfterMs = 1000;

// Thrown when the user gives up a command while it waits for another
// program's lock (Escape). Nothing has been written for it; the main menu
// catches it, closes what the command had open and draws itself again.
struct CommandAbandoned {};

// Takes a lock for the program while it reads keys: the lock is tried
// without waiting every kLockRetryMs, with the keys read between the tries;
// after kLockNoticeAfterMs row 24 shows "Filen er låst af et andet program
// - Esc: fortryd" at (2, 24), until the lock comes (the screen itself is
// not changed). Escape throws CommandAbandoned, the keys typed before it
// dropped; ALT-Q (0 and 16, or the byte 16 that the main menu takes for it)
// ends the run with exit code 0. Other keys stay for the next reader.
// Returns whether the lock is held: false when the file system keeps no
// locks (the caller goes on without).
bool WaitForLock(DiskFile& file, uint64_t offset, uint64_t length, bool exclusive);

// For a program without a console (vimo-csv): takes the lock, trying it
// every kLockRetryMs on `clock` until `timeout_ms` have passed (0 or less:
// once). kBusy when another program still held it at the end; kUnsupported
// when the file system keeps no locks (go on without).
TryLockResult LockWithin(DiskFile& file, uint64_t offset, uint64_t length, bool exclusive,
                         int64_t timeout_ms, WaitClock& clock = SystemWaitClock());

}  // namespace vimo

#endif  // VIMO_PLATFORM_LOCK_WAIT_H_
