/*
 * Carries out the disk operations on a real directory through POSIX calls and turns errno into
 * run-time errors; an empty DiskError means success. The disk holds one descriptor for the
 * directory that was current when it was built, and names are converted to UTF-8 and resolved
 * against it. Open and Create share OpenWith, which hands out a file object that owns its own
 * descriptor but only borrows the directory's, so StillNamed needs the disk to be still alive.
 */
#include "shell/platform/posix_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "shell/platform/cp865.h"
#include "shell/platform/run_error.h"

namespace vimo {
namespace {

// Open-file-description locks where the kernel has them: they belong to the
// open file, not to the process, so closing another descriptor of the same
// file keeps them.
#ifdef F_OFD_SETLKW
constexpr int kSetLockWait = F_OFD_SETLKW;
constexpr int kSetLock = F_OFD_SETLK;
#else
constexpr int kSetLockWait = F_SETLKW;
constexpr int kSetLock = F_SETLK;
#endif

class PosixFile : public DiskFile {
 public:
  PosixFile(int fd, int dir_fd, std::string path)
      : fd_(fd), dir_fd_(dir_fd), path_(std::move(path)) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  // Loops because pread may give less than asked. Reaching the end of the file is no error: 100
  // bytes asked at offset 950 of a 1000-byte file give `*got` = 50 and success, so callers must
  // look at `*got`.
  DiskError ReadAt(uint64_t offset, char* buffer, size_t n, size_t* got) override {
    *got = 0;
    while (*got < n) {
      const ssize_t r = ::pread(fd_, buffer + *got, n - *got, static_cast<off_t>(offset + *got));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return RunErrorFromErrno(errno, kDiskReadError);
      if (r == 0) break;
      *got += static_cast<size_t>(r);
    }
    return {};
  }

  DiskError WriteAt(uint64_t offset, const char* data, size_t n) override {
    size_t done = 0;
    while (done < n) {
      const ssize_t w = ::pwrite(fd_, data + done, n - done, static_cast<off_t>(offset + done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return RunErrorFromErrno(errno, kDiskWriteError);
      // Without this a write that makes no progress would loop for ever.
      if (w == 0) return kDiskWriteError;
      done += static_cast<size_t>(w);
    }
    return {};
  }

  DiskError Size(uint64_t* size) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return RunErrorFromErrno(errno, kDiskReadError);
    *size = static_cast<uint64_t>(st.st_size);
    return {};
  }

  DiskError Truncate(uint64_t size) override {
    int r;
    do r = ::ftruncate(fd_, static_cast<off_t>(size));
    while (r != 0 && errno == EINTR);
    if (r != 0) return RunErrorFromErrno(errno, kDiskWriteError);
    return {};
  }

  DiskError Close() override {
    const int fd = fd_;
    // Cleared before the close, so that the destructor can't close the same number again after it
    // has been given to another file. A failed close is not repeated for the same reason.
    fd_ = -1;
    if (::close(fd) != 0) return RunErrorFromErrno(errno, kDiskWriteError);
    return {};
  }

  // Waits until the range is free; a signal only restarts the wait. An exclusive lock needs a file
  // opened for writing, a shared one a file opened for reading, otherwise the call fails and gives
  // false. A length of 0 reaches to the end of the file, however far it grows.
  bool Lock(uint64_t offset, uint64_t length, bool exclusive) override {
    struct flock lock = Range(exclusive ? F_WRLCK : F_RDLCK, offset, length);
    int r;
    do r = ::fcntl(fd_, kSetLockWait, &lock);
    while (r != 0 && errno == EINTR);
    return r == 0;
  }

  void Unlock(uint64_t offset, uint64_t length) override {
    struct flock lock = Range(F_UNLCK, offset, length);
    ::fcntl(fd_, kSetLock, &lock);
  }

  // Compares device and inode, since a Rename over the name leaves this descriptor on the old file
  // while the name leads to the new one. False also when the name is gone.
  bool StillNamed() override {
    struct stat held, named;
    if (::fstat(fd_, &held) != 0) return false;
    if (::fstatat(dir_fd_, path_.c_str(), &named, 0) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
  }

 private:
  static struct flock Range(short type, uint64_t offset, uint64_t length) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(length);
    lock.l_pid = 0;  // required by open-file-description locks
    return lock;
  }

  int fd_;
  int dir_fd_;
  std::string path_;  // UTF-8, relative to dir_fd_
};

}  // namespace

// O_PATH gives a handle for resolving names only, and it keeps to the same directory even if the
// process changes its own later.
PosixDisk::PosixDisk() : dir_fd_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

PosixDisk::~PosixDisk() {
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

DiskError PosixDisk::OpenWith(std::string_view name, int flags, std::unique_ptr<DiskFile>* file) {
  if (!IsPlainFileName(name)) return kPathNotFound;
  std::string path = Cp865ToUtf8(name);
  int fd;
  // Opened without blocking, so that a named pipe or a device under the
  // name cannot hang the program: only a regular file is taken.
  do {
    fd = ::openat(dir_fd_, path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return RunErrorFromErrno(errno, kFileNotFound);
  struct stat st;
  // Asks the open descriptor, not the name, so the answer holds for the very file that is handed
  // out.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kFileAccessDenied;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  *file = std::make_unique<PosixFile>(fd, dir_fd_, std::move(path));
  return {};
}

DiskError PosixDisk::Open(std::string_view name, bool writable, std::unique_ptr<DiskFile>* file) {
  return OpenWith(name, writable ? O_RDWR : O_RDONLY, file);
}

DiskError PosixDisk::Create(std::string_view name, std::unique_ptr<DiskFile>* file) {
  return OpenWith(name, O_RDWR | O_CREAT | O_TRUNC, file);
}

DiskError PosixDisk::Remove(std::string_view name) {
  if (!IsPlainFileName(name)) return kPathNotFound;
  if (::unlinkat(dir_fd_, Cp865ToUtf8(name).c_str(), 0) != 0)
    return RunErrorFromErrno(errno, kFileAccessDenied);
  return {};
}

DiskError PosixDisk::Rename(std::string_view from, std::string_view to) {
  if (!IsPlainFileName(from) || !IsPlainFileName(to)) return kPathNotFound;
  if (::renameat(dir_fd_, Cp865ToUtf8(from).c_str(), dir_fd_, Cp865ToUtf8(to).c_str()) != 0)
    return RunErrorFromErrno(errno, kFileAccessDenied);
  return {};
}

std::vector<std::string> PosixDisk::List() {
  std::vector<std::string> names;
  // A second descriptor is needed because one opened with O_PATH can't be read. Failure here gives
  // an empty list, just like an empty directory.
  const int fd = ::openat(dir_fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  // Once fdopendir succeeds the stream owns the descriptor and closedir closes it; only on failure
  // is it closed here.
  if (dir == nullptr) {
    ::close(fd);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    struct stat st;
    if (::fstatat(dir_fd_, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    std::string name;
    const std::string_view utf8(entry->d_name);
    for (size_t i = 0; i < utf8.size();) {
      const char32_t c = cp865_internal::DecodeUtf8(utf8.data(), utf8.size(), i);
      // A character outside the code page becomes "?", so such a listed name no longer spells the
      // file's real name.
      name += static_cast<char>(UnicodeToCp865(c).value_or('?'));
    }
    names.push_back(std::move(name));
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vimo
