#include "os/file_lock.h"

#include <fcntl.h>

#include <cerrno>

namespace vimo {
namespace {

#ifdef F_OFD_SETLKW
constexpr int kSetLockWait = F_OFD_SETLKW;
constexpr int kSetLock = F_OFD_SETLK;
#else
constexpr int kSetLockWait = F_SETLKW;
constexpr int kSetLock = F_SETLK;
#endif

struct flock Range(short type, uint64_t offset, uint64_t length) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(length);
  lock.l_pid = 0;  // required by open-file-description locks
  return lock;
}

}  // namespace

bool LockFileRange(int fd, uint64_t offset, uint64_t length, bool exclusive) {
  struct flock lock = Range(exclusive ? F_WRLCK : F_RDLCK, offset, length);
  int r;
  do r = ::fcntl(fd, kSetLockWait, &lock);
  while (r != 0 && errno == EINTR);
  return r == 0;
}

TryLockResult TryLockFileRange(int fd, uint64_t offset, uint64_t length, bool exclusive) {
  struct flock lock = Range(exclusive ? F_WRLCK : F_RDLCK, offset, length);
  int r;
  do r = ::fcntl(fd, kSetLock, &lock);
  while (r != 0 && errno == EINTR);
  if (r == 0) return TryLockResult::kHeld;
  // EACCES and EAGAIN: another holds it; anything else (ENOLCK, EINVAL on a
  // file system without locks) means there are no locks to take.
  return errno == EACCES || errno == EAGAIN ? TryLockResult::kBusy : TryLockResult::kUnsupported;
}

void UnlockFileRange(int fd, uint64_t offset, uint64_t length) {
  struct flock lock = Range(F_UNLCK, offset, length);
  ::fcntl(fd, kSetLock, &lock);
}

}  // namespace vimo
