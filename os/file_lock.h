// Advisory fcntl locks on a range of an open file, the ones every program
// that shares the directory takes (vimo and vimo-csv alike): open-file-
// description locks where the kernel has them, which belong to the open
// file, not to the process, so closing another descriptor of the same file
// keeps them.
#ifndef VIMO_OS_FILE_LOCK_H_
#define VIMO_OS_FILE_LOCK_H_

#include <cstdint>

namespace vimo {

// The answer to a lock asked for without waiting.
enum class TryLockResult {
  kHeld,         // taken
  kBusy,         // another open file holds a conflicting lock
  kUnsupported,  // the file system keeps no locks
};

// Waits while another open file holds a conflicting lock on `length` bytes
// from `offset` (0: to any length); shared locks exclude only exclusive
// ones. False when the file system keeps no locks.
bool LockFileRange(int fd, uint64_t offset, uint64_t length, bool exclusive);
// Like LockFileRange without waiting.
TryLockResult TryLockFileRange(int fd, uint64_t offset, uint64_t length, bool exclusive);
void UnlockFileRange(int fd, uint64_t offset, uint64_t length);

}  // namespace vimo

#endif  // VIMO_OS_FILE_LOCK_H_
