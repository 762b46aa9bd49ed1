// The console's way of waiting for a lock that another program holds: the
// lock is tried every kLockRetryMs with the keys read between the tries,
// and after kLockNoticeAfterMs row 24 says so (a notice, row_notice.h),
// until the lock comes.
#ifndef VIMO_CONSOLE_LOCK_WAIT_H_
#define VIMO_CONSOLE_LOCK_WAIT_H_

#include <cstdint>

#include "os/disk.h"
#include "os/lock_wait.h"

namespace vimo {

// How long the program waits for a lock before it says so.
inline constexpr int kLockNoticeAfterMs = 1000;

// Thrown when the user gives up a command while it waits for another
// program's lock (Escape). Nothing has been written for it; the main menu
// catches it, closes what the command had open and draws itself again.
struct CommandAbandoned {};

// The console's waiter: "Filen er låst af et andet program - Esc: fortryd"
// at (2, 24) after kLockNoticeAfterMs, over the screen (which itself is not
// changed). Escape throws CommandAbandoned, the keys typed before it
// dropped; ALT-Q (0 and 16, or the byte 16 that the main menu takes for it)
// ends the run with exit code 0. Other keys stay for the next reader.
LockWaiter& ConsoleLockWaiter();

// Takes a lock through the console's waiter. Returns whether the lock is
// held: false when the file system keeps no locks (the caller goes on
// without).
bool WaitForLock(DiskFile& file, uint64_t offset, uint64_t length, bool exclusive);

}  // namespace vimo

#endif  // VIMO_CONSOLE_LOCK_WAIT_H_
