#include "os/posix_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <optional>

#include "os/cp865.h"
#include "os/file_lock.h"
#include "os/mount_info.h"
#include "os/name_case.h"
#include "os/run_error.h"

namespace vimo {
namespace {

// Opens `path` beneath the directory `dir_fd`. Links are followed as long
// as they stay beneath it; where the kernel lacks openat2, the last part of
// the name may not be a link at all.
std::atomic<bool> have_openat2{true};

int OpenBeneath(int dir_fd, const char* path, int flags) {
  // openat2 takes nothing but O_CLOEXEC (and O_DIRECTORY, O_NOFOLLOW) with O_PATH.
  flags |= (flags & O_PATH) ? O_CLOEXEC : O_CLOEXEC | O_NOCTTY;
  const mode_t mode = (flags & O_CREAT) ? 0666 : 0;
  for (;;) {
    long fd;
    if (have_openat2) {
      open_how how = {};
      how.flags = static_cast<uint64_t>(flags);
      how.mode = mode;
      how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
      fd = ::syscall(SYS_openat2, dir_fd, path, &how, sizeof how);
      if (fd < 0 && errno == ENOSYS) {
        have_openat2 = false;
        continue;
      }
    } else {
      fd = ::openat(dir_fd, path, flags | O_NOFOLLOW, mode);
    }
    if (fd < 0 && errno == EINTR) continue;
    return static_cast<int>(fd);
  }
}

// What `path` beneath `dir_fd` leads to; false when it leads nowhere or out.
bool StatBeneath(int dir_fd, const char* path, struct stat* st) {
  const int fd = OpenBeneath(dir_fd, path, O_PATH);
  if (fd < 0) return false;
  const bool ok = ::fstat(fd, st) == 0;
  ::close(fd);
  return ok;
}

// Calls `each` with the name of every entry of the directory `dir_fd`, as
// the file system spells it; nothing when the directory cannot be read.
template <typename Each>
void ForEachEntry(int dir_fd, Each each) {
  const int fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) each(entry->d_name);
  ::closedir(dir);
}

// Whether the directory `dir_fd` has an entry of exactly `spelt`, whatever
// it is.
bool HasEntry(int dir_fd, const std::string& spelt) {
  struct stat st;
  return ::fstatat(dir_fd, spelt.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// The entry of the directory `dir_fd` that stands for `name` (code page 865;
// see Disk::NameOnDisk), as the file system spells it. An entry of exactly
// the name is taken whatever it is: its UTF-8 spelling first, then, for a
// name that is no UTF-8 in its own bytes, those bytes. Else a case variant,
// a regular file (or a link to one beneath the directory): letters are
// compared in code page 865, a UTF-8 entry only when code page 865 spells
// all of it, an entry that is no UTF-8 as the code page 865 bytes it is;
// UTF-8 entries come first. Else the UTF-8 spelling, for a new file.
std::string SpellingIn(int dir_fd, std::string_view name) {
  std::string utf8 = Cp865ToUtf8(name);
  if (HasEntry(dir_fd, utf8)) return utf8;
  std::string own(name);
  if (!IsWellFormedUtf8(own) && HasEntry(dir_fd, own)) return own;
  struct Best {
    std::optional<std::string> candidate;  // code page 865
    std::string entry;
  } best_utf8, best_own;
  ForEachEntry(dir_fd, [&](const char* entry) {
    const bool is_utf8 = IsWellFormedUtf8(entry);
    std::string candidate = is_utf8 ? FileNameToCp865(entry) : std::string(entry);
    Best& best = is_utf8 ? best_utf8 : best_own;
    if (!SameNameIgnoringCase(candidate, name) || (best.candidate && *best.candidate <= candidate))
      return;
    if (is_utf8 && Cp865ToUtf8(candidate) != entry) return;
    struct stat st;
    if (!StatBeneath(dir_fd, entry, &st) || !S_ISREG(st.st_mode)) return;
    best.candidate = std::move(candidate);
    best.entry = entry;
  });
  if (best_utf8.candidate) return best_utf8.entry;
  if (best_own.candidate) return best_own.entry;
  return utf8;
}

// The temporary files of this run, for RemoveTemporariesAtSignal: a slot is
// filled before it is marked used, and marked unused before it is reused.
struct TemporarySlot {
  volatile sig_atomic_t used = 0;
  int dir_fd = -1;
  char path[256] = {};
};
TemporarySlot g_temporaries[4];

void ForgetTemporary(int dir_fd, const std::string& path) {
  for (TemporarySlot& slot : g_temporaries)
    if (slot.used && slot.dir_fd == dir_fd && path == slot.path) slot.used = 0;
}

bool RememberTemporary(int dir_fd, const std::string& path) {
  if (path.size() >= sizeof(TemporarySlot::path)) return false;
  for (TemporarySlot& slot : g_temporaries) {
    if (slot.used) continue;
    slot.dir_fd = dir_fd;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.used = 1;
    return true;
  }
  return false;
}

// Whether the file lies on a file system whose client may answer from what
// it cached before another machine's write (see PosixFile::Refresh): FUSE,
// and, to be safe, one that cannot be asked.
bool ClientCaches(int fd) {
  struct statfs fs;
  return ::fstatfs(fd, &fs) != 0 || fs.f_type == FUSE_SUPER_MAGIC;
}

// Has a FUSE file system's client ask the servers for the file `fd` anew:
// 0, or the errno of the failure (ESTALE or ENOENT: the file is gone).
int RenewFromServers(int fd) {
  int r;
  do r = ::fdatasync(fd);
  while (r != 0 && errno == EINTR);
  // A file system without syncs (EINVAL, ENOSYS, EOPNOTSUPP) has nothing to
  // renew by them.
  if (r != 0 && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EROFS)
    return errno;
  // The kernel's copy of the length, which also bounds the reads through
  // its page cache, from the renewed attributes.
  struct statx st;
  (void)::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &st);
  (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  return 0;
}

bool Gone(int error) { return error == ESTALE || error == ENOENT; }

class PosixFile : public DiskFile {
 public:
  PosixFile(int fd, int dir_fd, std::string path)
      : PosixFile(fd, dir_fd, std::move(path), ClientCaches(fd)) {}
  PosixFile(int fd, int dir_fd, std::string path, bool cached)
      : fd_(fd), dir_fd_(dir_fd), path_(std::move(path)), cached_(cached) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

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
      if (w == 0) return kDiskWriteError;
      done += static_cast<size_t>(w);
    }
    return {};
  }

  DiskError Size(uint64_t* size) override {
    if (cached_) {
      // Past the kernel's copy of the attributes, to the file system's client.
      struct statx st;
      if (::statx(fd_, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &st) == 0) {
        *size = st.stx_size;
        return {};
      }
    }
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
    fd_ = -1;
    if (::close(fd) != 0) return RunErrorFromErrno(errno, kDiskWriteError);
    return {};
  }

  bool Lock(uint64_t offset, uint64_t length, bool exclusive) override {
    return LockFileRange(fd_, offset, length, exclusive);
  }

  void Unlock(uint64_t offset, uint64_t length) override { UnlockFileRange(fd_, offset, length); }

  TryLockResult TryLock(uint64_t offset, uint64_t length, bool exclusive) override {
    return TryLockFileRange(fd_, offset, length, exclusive);
  }

  DiskError Sync() override {
    int r;
    do r = ::fdatasync(fd_);
    while (r != 0 && errno == EINTR);
    if (r != 0) return RunErrorFromErrno(errno, kDiskWriteError);
    return {};
  }

  DiskError Identity(uint64_t* device, uint64_t* inode) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return RunErrorFromErrno(errno, kDiskReadError);
    *device = static_cast<uint64_t>(st.st_dev);
    *inode = static_cast<uint64_t>(st.st_ino);
    return {};
  }

  // Only a name known to be gone, or to lead elsewhere, is no longer this
  // file's: a file system that fails to answer at all (a network file
  // system's client that died) lets the next read or write say how. A FUSE
  // client may still lead the name to a file another machine has just
  // removed: the servers are asked whether it is still there.
  bool StillNamed() override {
    struct stat held, named;
    if (::fstat(fd_, &held) != 0) return true;
    const int fd = OpenBeneath(dir_fd_, path_.c_str(), cached_ ? O_RDONLY | O_NONBLOCK : O_PATH);
    if (fd < 0) {
      return errno != ENOENT && errno != ENOTDIR && errno != EXDEV && errno != ELOOP &&
             errno != ESTALE && errno != EACCES;
    }
    const bool asked = ::fstat(fd, &named) == 0;
    const bool gone = cached_ && asked && Gone(RenewFromServers(fd));
    ::close(fd);
    if (!asked) return true;
    return !gone && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
  }

  // On a FUSE file system the client process keeps the file's attributes
  // and bytes of its own (GlusterFS's md-cache, quick-read), and a
  // statx(AT_STATX_FORCE_SYNC) alone reaches only that copy: right after
  // another machine's append it still gives the old length. An fdatasync
  // goes to the servers, and its answer renews the client's attributes;
  // a forced statx then renews the kernel's, and dropping the kernel's
  // pages makes the next read fetch the bytes anew.
  // Measured on GlusterFS: the true length and bytes every time, 2 to 4 ms
  // (up to a second while another machine has just written, as its own
  // write would wait); a local file system needs none of it.
  DiskError Refresh() override {
    if (!cached_) return {};
    if (const int error = RenewFromServers(fd_)) return RunErrorFromErrno(error, kDiskReadError);
    return {};
  }

  bool Generation(uint32_t* generation) override {
    // The kernel writes an int; a long holds it whichever width it writes.
    long value = 0;
    if (::ioctl(fd_, FS_IOC_GETVERSION, &value) != 0) return false;
    *generation = static_cast<uint32_t>(value);
    return true;
  }

  std::string SpeltName() const override { return path_; }

  int fd() const { return fd_; }

  // Without waiting: false when another holds a lock on the file, or when
  // the file system keeps none.
  bool TryLockWhole(bool exclusive) { return TryLock(0, 0, exclusive) == TryLockResult::kHeld; }

  bool OnServers() const override { return cached_; }

 private:
  int fd_;
  int dir_fd_;
  std::string path_;  // as the file system spells it, relative to dir_fd_
  bool cached_;
};

}  // namespace

PosixDisk::PosixDisk() : PosixDisk(".") {}

PosixDisk::PosixDisk(const std::string& directory)
    : PosixDisk(directory, TrashSettingsFromEnvironment()) {}

PosixDisk::PosixDisk(const std::string& directory, TrashSettings trash)
    : dir_fd_(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      trash_(std::move(trash)) {
  if (dir_fd_ < 0) open_error_ = RunErrorFromErrno(errno, kPathNotFound);
}

PosixDisk::~PosixDisk() {
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

DiskError PosixDisk::OpenWith(const std::string& spelt, int flags, std::unique_ptr<DiskFile>* file,
                              bool* exists) {
  if (!IsPlainFileName(spelt)) return kPathNotFound;
  std::string path = spelt;
  for (int attempt = 0;; ++attempt) {
    // Opened without blocking, so that a named pipe or a device under the
    // name cannot hang the program: only a regular file is taken.
    const int fd = OpenBeneath(dir_fd_, path.c_str(), flags | O_NONBLOCK);
    if (fd < 0 && exists != nullptr) *exists = errno == EEXIST;
    if (fd < 0) return RunErrorFromErrno(errno, kFileNotFound);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return kFileAccessDenied;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A FUSE client may open a file another machine has just removed, and
    // give its old bytes: it asks the servers first.
    const bool cached = ClientCaches(fd);
    if (cached && !(flags & O_CREAT)) {
      if (const int error = RenewFromServers(fd)) {
        ::close(fd);
        if (!Gone(error)) return RunErrorFromErrno(error, kDiskReadError);
        if (attempt > 0) return kFileNotFound;
        // The client's entry for the name may still lead to a file that
        // another machine replaced by renaming another over it (a design
        // put in place): reading the directory renews its entries, and the
        // name is opened once more.
        ForEachEntry(dir_fd_, [](const char*) {});
        continue;
      }
    }
    *file = std::make_unique<PosixFile>(fd, dir_fd_, std::move(path), cached);
    return {};
  }
}

DiskError PosixDisk::Open(std::string_view name, bool writable, std::unique_ptr<DiskFile>* file) {
  if (!IsPlainFileName(name)) return kPathNotFound;
  return OpenWith(SpellingOnDisk(name), writable ? O_RDWR : O_RDONLY, file);
}

DiskError PosixDisk::Create(std::string_view name, std::unique_ptr<DiskFile>* file) {
  if (!IsPlainFileName(name)) return kPathNotFound;
  return OpenWith(SpellingOnDisk(name), O_RDWR | O_CREAT | O_TRUNC, file);
}

DiskError PosixDisk::OpenOrCreate(std::string_view name, std::unique_ptr<DiskFile>* file,
                                  bool* created) {
  *created = false;
  if (!IsPlainFileName(name)) return kPathNotFound;
  // A file removed between the two opens is created again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::string on_disk = SpellingOnDisk(name);
    bool exists = false;
    const DiskError error = OpenWith(on_disk, O_RDWR | O_CREAT | O_EXCL, file, &exists);
    *created = !error;
    if (!exists) return error;
    const DiskError opened = OpenWith(on_disk, O_RDWR, file);
    if (opened != kFileNotFound) return opened;
  }
  return kFileNotFound;
}

// Removing and renaming work on the directory entries themselves: a link is
// removed or renamed, never what it leads to.
DiskError PosixDisk::Remove(std::string_view name) {
  if (!IsPlainFileName(name)) return kPathNotFound;
  return RemoveExactly(SpellingOnDisk(name));
}

DiskError PosixDisk::Rename(std::string_view from, std::string_view to) {
  if (!IsPlainFileName(from) || !IsPlainFileName(to)) return kPathNotFound;
  const std::string path = SpellingOnDisk(from);
  if (::renameat(dir_fd_, path.c_str(), dir_fd_, SpellingOnDisk(to).c_str()) != 0)
    return RunErrorFromErrno(errno, kFileAccessDenied);
  ForgetTemporary(dir_fd_, path);
  return {};
}

EntryKind PosixDisk::KindOf(std::string_view spelt) {
  if (!IsPlainFileName(spelt)) return EntryKind::kNone;
  struct stat st;
  if (::fstatat(dir_fd_, std::string(spelt).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT || errno == ENAMETOOLONG ? EntryKind::kNone : EntryKind::kOther;
  if (S_ISREG(st.st_mode)) return EntryKind::kRegular;
  if (S_ISDIR(st.st_mode)) return EntryKind::kDirectory;
  if (S_ISLNK(st.st_mode)) return EntryKind::kLink;
  if (S_ISFIFO(st.st_mode)) return EntryKind::kPipe;
  return EntryKind::kOther;
}

DiskError PosixDisk::OpenExactly(std::string_view spelt, bool writable, bool follow_links,
                                 std::unique_ptr<DiskFile>* file) {
  const DiskError error = OpenWith(
      std::string(spelt), (writable ? O_RDWR : O_RDONLY) | (follow_links ? 0 : O_NOFOLLOW), file);
  // A link not followed is refused like anything else that is no file.
  if (error == kPathNotFound && !follow_links && KindOf(spelt) == EntryKind::kLink)
    return kFileAccessDenied;
  return error;
}

DiskError PosixDisk::CreateExactly(std::string_view spelt, std::unique_ptr<DiskFile>* file,
                                   bool* exists) {
  *exists = false;
  const DiskError error =
      OpenWith(std::string(spelt), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, file, exists);
  return *exists ? kFileAccessDenied : error;
}

DiskError PosixDisk::RemoveExactly(std::string_view spelt) {
  if (!IsPlainFileName(spelt)) return kPathNotFound;
  const std::string path(spelt);
  if (::unlinkat(dir_fd_, path.c_str(), 0) != 0) return RunErrorFromErrno(errno, kFileAccessDenied);
  ForgetTemporary(dir_fd_, path);
  return {};
}

DiskError PosixDisk::CreateTemporary(std::string_view prefix, std::string* name,
                                     std::unique_ptr<DiskFile>* file) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  if (!IsPlainFileName(prefix)) return kPathNotFound;
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[kTemporarySuffixLength - 1];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
      return kFileAccessDenied;
    std::string candidate(prefix);
    candidate += '.';
    for (const unsigned char r : random) candidate += kLetters[r % (std::size(kLetters) - 1)];
    const std::string path = Cp865ToUtf8(candidate);
    const int fd = OpenBeneath(dir_fd_, path.c_str(), O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return RunErrorFromErrno(errno, kFileAccessDenied);
    auto created = std::make_unique<PosixFile>(fd, dir_fd_, path);
    created->TryLockWhole(/*exclusive=*/true);  // held until closed: the file is in use
    if (!RememberTemporary(dir_fd_, path)) {
      ::unlinkat(dir_fd_, path.c_str(), 0);
      return kTooManyOpenFiles;
    }
    *name = std::move(candidate);
    *file = std::move(created);
    return {};
  }
  return kFileAccessDenied;
}

void PosixDisk::RemoveStaleTemporaries(std::string_view prefix) {
  const std::string utf8_prefix = Cp865ToUtf8(prefix);
  ForEachEntry(dir_fd_, [&](const char* entry) {
    if (!IsTemporaryName(utf8_prefix, entry)) return;
    // A link is not one of ours; a file another program holds is in use.
    const int file_fd =
        ::openat(dir_fd_, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file_fd < 0) return;
    struct stat st;
    PosixFile file(file_fd, dir_fd_, entry);
    if (::fstat(file_fd, &st) == 0 && S_ISREG(st.st_mode) && file.TryLockWhole(/*exclusive=*/false))
      ::unlinkat(dir_fd_, entry, 0);
  });
}

DiskError PosixDisk::SyncDirectory() {
  // The O_PATH descriptor the names are resolved beneath cannot be synced.
  const int fd = ::openat(dir_fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return RunErrorFromErrno(errno, kDiskWriteError);
  int r;
  do r = ::fsync(fd);
  while (r != 0 && errno == EINTR);
  const int error = errno;
  ::close(fd);
  if (r != 0) return RunErrorFromErrno(error, kDiskWriteError);
  return {};
}

std::string PosixDisk::SharingProblem() {
  struct stat st;
  if (::fstat(dir_fd_, &st) != 0) return {};
  const std::optional<MountEntry> mount =
      FindMount(ReadMountInfo(), major(st.st_dev), minor(st.st_dev));
  return mount ? MountSharingProblem(*mount) : std::string();
}

DiskError PosixDisk::MoveToTrash(std::string_view name, DiskFile& file, bool* kept) {
  *kept = false;
  auto* posix_file = dynamic_cast<PosixFile*>(&file);
  if (!IsPlainFileName(name) || posix_file == nullptr) return {};
  switch (trash_.Move(dir_fd_, SpellingOnDisk(name), posix_file->fd())) {
    case TrashMove::kKept: *kept = true; return {};
    case TrashMove::kNotKept: return {};
    case TrashMove::kUnsynced: *kept = true; return kDiskWriteError;
  }
  return {};
}

bool PosixDisk::CopyToTrash(std::string_view name, DiskFile& file) {
  auto* posix_file = dynamic_cast<PosixFile*>(&file);
  if (!IsPlainFileName(name) || posix_file == nullptr) return false;
  return trash_.Copy(dir_fd_, SpellingOnDisk(name), posix_file->fd());
}

void PosixDisk::ResolveWithoutOpenat2(bool without) { have_openat2 = !without; }

void PosixDisk::RemoveTemporariesAtSignal() {
  for (TemporarySlot& slot : g_temporaries)
    if (slot.used) ::unlinkat(slot.dir_fd, slot.path, 0);
}

std::vector<Disk::Entry> PosixDisk::Entries() {
  std::vector<Entry> entries;
  ForEachEntry(dir_fd_, [&](const char* entry) {
    struct stat st;
    if (StatBeneath(dir_fd_, entry, &st) && S_ISREG(st.st_mode))
      entries.push_back({SpeltNameToCp865(entry), !IsWellFormedUtf8(entry)});
  });
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.name != b.name ? a.name < b.name : a.own_bytes < b.own_bytes;
  });
  return entries;
}

std::vector<std::string> PosixDisk::List() {
  std::vector<std::string> names;
  for (Entry& entry : Entries()) names.push_back(std::move(entry.name));
  return names;
}

std::string PosixDisk::SpellingOnDisk(std::string_view name) {
  if (!IsPlainFileName(name)) return Cp865ToUtf8(name);
  return SpellingIn(dir_fd_, name);
}

std::string PosixDisk::NameOnDisk(std::string_view name) {
  if (!IsPlainFileName(name)) return std::string(name);
  const std::string spelt = SpellingOnDisk(name);
  return spelt == Cp865ToUtf8(name) ? std::string(name) : SpeltNameToCp865(spelt);
}

}  // namespace vimo
