#include "os/trash.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vimo {
namespace {

// How many names of one file the trash tries before it gives up:
// kunder.dat, kunder.2.dat, ... kunder.9999.dat.
constexpr int kMostNames = 9999;

// A descriptor, closed when the scope ends.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

bool SyncFd(int fd) {
  int r;
  do r = ::fsync(fd);
  while (r != 0 && errno == EINTR);
  return r == 0;
}

bool WriteAll(int fd, std::string_view bytes, off_t at) {
  while (!bytes.empty()) {
    const ssize_t w = ::pwrite(fd, bytes.data(), bytes.size(), at);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(w));
    at += w;
  }
  return true;
}

// A directory `name` of `parent`, opened for reading without following a
// link; made with mode 0700 first where `make` and it is missing.
Fd OpenDirectory(int parent, const char* name, bool make) {
  if (make && ::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) return Fd();
  return Fd(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Like OpenDirectory, made where missing, and only when `uid` owns it.
Fd OpenOwnDirectory(int parent, const char* name, uid_t uid) {
  Fd fd = OpenDirectory(parent, name, /*make=*/true);
  struct stat st;
  if (!fd.ok() || ::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid)
    return Fd();
  return fd;
}

// files/ and info/ of the trash directory `trash_fd`, made where missing,
// owned by `uid` where it is given.
bool OpenTrashParts(int trash_fd, std::optional<uid_t> uid, TrashDirectory* trash) {
  Fd files = uid ? OpenOwnDirectory(trash_fd, "files", *uid)
                 : OpenDirectory(trash_fd, "files", /*make=*/true);
  Fd info = uid ? OpenOwnDirectory(trash_fd, "info", *uid)
                : OpenDirectory(trash_fd, "info", /*make=*/true);
  if (!files.ok() || !info.ok()) return false;
  trash->files = files.Release();
  trash->info = info.Release();
  return true;
}

// The home trash's path split into its parts, or none where there is no
// home. A relative XDG_DATA_HOME is ignored, as the base directory rules
// say; a ".." part is refused, so that the path means what it says.
std::optional<std::vector<std::string>> HomeTrashParts(const TrashSettings& settings) {
  std::string base;
  if (!settings.data_home.empty() && settings.data_home[0] == '/') base = settings.data_home;
  else if (!settings.home.empty() && settings.home[0] == '/')
    base = settings.home + "/.local/share";
  else return std::nullopt;
  base += "/Trash";
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= base.size()) {
    size_t end = base.find('/', start);
    if (end == std::string::npos) end = base.size();
    std::string part = base.substr(start, end - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

// The home trash as far as it exists: the deepest part of its path that
// does, and the parts below it that do not. It is not usable where a part
// of its path is a link or no directory.
struct HomeTrash {
  Fd deepest;
  std::vector<std::string> missing;
  dev_t device = 0;  // of the deepest part
  bool usable = true;
};

std::optional<HomeTrash> FindHomeTrash(const TrashSettings& settings) {
  const std::optional<std::vector<std::string>> parts = HomeTrashParts(settings);
  if (!parts) return std::nullopt;
  HomeTrash home;
  home.deepest = Fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!home.deepest.ok()) return std::nullopt;
  size_t i = 0;
  for (; i < parts->size(); ++i) {
    Fd next(::openat(home.deepest.get(), (*parts)[i].c_str(),
                     O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.ok()) {
      home.usable = errno == ENOENT;
      break;
    }
    home.deepest = std::move(next);
  }
  home.missing.assign(parts->begin() + static_cast<ptrdiff_t>(i), parts->end());
  struct stat st;
  if (::fstat(home.deepest.get(), &st) != 0) return std::nullopt;
  home.device = st.st_dev;
  return home;
}

// Makes what is missing of the home trash, and opens its parts.
bool OpenHomeTrash(HomeTrash& home, TrashDirectory* trash) {
  Fd at = std::move(home.deepest);
  for (const std::string& part : home.missing) {
    if (::mkdirat(at.get(), part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    Fd next(::openat(at.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.ok()) return false;
    at = std::move(next);
  }
  return OpenTrashParts(at.get(), std::nullopt, trash);
}

// The top of the file system of the directory `dir_fd`: its highest
// ancestor on the same device, found by walking up through "..".
Fd FindTopdir(int dir_fd) {
  Fd at(::openat(dir_fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat here;
  if (!at.ok() || ::fstat(at.get(), &here) != 0) return Fd();
  for (;;) {
    Fd up(::openat(at.get(), "..", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat above;
    if (!up.ok() || ::fstat(up.get(), &above) != 0) return Fd();  // the top is not known
    if (above.st_dev != here.st_dev || above.st_ino == here.st_ino) return at;
    at = std::move(up);
    here = above;
  }
}

// The path of the directory `dir_fd` as the system names it now; empty
// where that path does not lead back to it.
std::string PathOf(int dir_fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir_fd);
  std::string path(4096, '\0');
  const ssize_t n = ::readlink(link, path.data(), path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return {};
  path.resize(static_cast<size_t>(n));
  struct stat named, held;
  if (path[0] != '/' || ::stat(path.c_str(), &named) != 0 || ::fstat(dir_fd, &held) != 0 ||
      named.st_dev != held.st_dev || named.st_ino != held.st_ino)
    return {};
  return path;
}

// The n-th name of `name` in the trash: the name itself, then with ".n"
// before its extension (kunder.2.dat), or after it where it has none.
std::string Candidate(const std::string& name, int n) {
  if (n == 1) return name;
  const size_t dot = name.rfind('.');
  const std::string number = "." + std::to_string(n);
  if (dot == std::string::npos || dot == 0) return name + number;
  return name.substr(0, dot) + number + name.substr(dot);
}

std::string DeletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return {};
  char date[32];
  if (std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local) == 0) return {};
  return date;
}

bool CopyRange(int from, int to, off_t begin, off_t end) {
  // In the kernel where it can (within a file system), else through a
  // buffer.
  loff_t in = begin, out = begin;
  while (in < end) {
    const ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<size_t>(end - in), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (n == 0) return true;  // the file ends sooner
  }
  if (in >= end) return true;
  const auto buffer = std::make_unique<char[]>(1 << 20);
  while (in < end) {
    const ssize_t r = ::pread(from, buffer.get(), std::min<off_t>(end - in, 1 << 20), in);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) return true;
    if (!WriteAll(to, std::string_view(buffer.get(), static_cast<size_t>(r)), in)) return false;
    in += r;
  }
  return true;
}

// The bytes of `from` into the new, empty file `to`: a reflink where the
// file system can, else the data copied and the holes left holes, so a
// sparse file takes no more room in the trash than on its disk.
bool CopyContents(int from, int to) {
  if (::ioctl(to, FICLONE, from) == 0) return true;
  struct stat st;
  if (::fstat(from, &st) != 0) return false;
  const off_t size = st.st_size;
  off_t at = 0;
  while (at < size) {
    off_t data = ::lseek(from, at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // only a hole is left
    off_t hole = data < 0 ? size : ::lseek(from, data, SEEK_HOLE);
    if (data < 0) data = at;  // no SEEK_DATA here: all of it is data
    if (hole < 0) hole = size;
    if (!CopyRange(from, to, data, std::min(hole, size))) return false;
    at = hole;
  }
  return ::ftruncate(to, size) == 0;
}

enum class How { kMove, kCopy };

// Puts the file `name` of `dir_fd`, open as `fd`, into `trash`, its info
// naming `path`. For kMove the file leaves its directory.
TrashMove PutIntoTrash(const TrashDirectory& trash, int dir_fd, const std::string& name, int fd,
                       const std::string& path, How how) {
  const std::string date = DeletionDate();
  if (date.empty()) return TrashMove::kNotKept;
  const std::string info_text =
      "[Trash Info]\nPath=" + TrashInfoPath(path) + "\nDeletionDate=" + date + "\n";
  struct stat st;
  if (::fstat(fd, &st) != 0) return TrashMove::kNotKept;
  for (int n = 1; n <= kMostNames; ++n) {
    const std::string trash_name = Candidate(name, n);
    const std::string info_name = trash_name + ".trashinfo";
    // The info first: its O_EXCL claims the name.
    Fd info(::openat(trash.info, info_name.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!info.ok() && errno == EEXIST) continue;
    if (!info.ok()) return TrashMove::kNotKept;
    const auto drop_info = [&] { ::unlinkat(trash.info, info_name.c_str(), 0); };
    if (!WriteAll(info.get(), info_text, 0) || !SyncFd(info.get())) {
      drop_info();
      return TrashMove::kNotKept;
    }
    info.Reset();

    bool copy = how == How::kCopy;
    if (!copy) {
      if (::renameat2(dir_fd, name.c_str(), trash.files, trash_name.c_str(), RENAME_NOREPLACE) ==
          0) {
        // One step on one file system: the file is in one of the two places
        // whatever a power cut leaves.
        if (!SyncFd(trash.files) || !SyncFd(trash.info)) return TrashMove::kUnsynced;
        return TrashMove::kKept;
      }
      const int error = errno;
      if (error == EEXIST) {  // a file of that name without its info
        drop_info();
        continue;
      }
      // Another file system (or another mount of it), or one that cannot
      // rename without replacing: a copy instead.
      if (error != EXDEV && error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) {
        drop_info();
        return TrashMove::kNotKept;
      }
      copy = true;
    }
    Fd out(::openat(trash.files, trash_name.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.ok() && errno == EEXIST) {
      drop_info();
      continue;
    }
    const auto drop_both = [&] {
      ::unlinkat(trash.files, trash_name.c_str(), 0);
      drop_info();
    };
    if (!out.ok()) {
      drop_info();
      return TrashMove::kNotKept;
    }
    // Synced, with both directories, before the caller empties or removes
    // the file: a power cut leaves the bytes in one place at least.
    if (!CopyContents(fd, out.get()) || ::fchmod(out.get(), st.st_mode & 0777) != 0 ||
        !SyncFd(out.get()) || !SyncFd(trash.files) || !SyncFd(trash.info)) {
      drop_both();
      return TrashMove::kNotKept;
    }
    if (how == How::kMove && ::unlinkat(dir_fd, name.c_str(), 0) != 0) {
      drop_both();
      return TrashMove::kNotKept;
    }
    return TrashMove::kKept;
  }
  return TrashMove::kNotKept;
}

// Into the trash of the file system of `dir_fd`, as the rules above have
// it.
TrashMove Put(const TrashSettings& settings, int dir_fd, const std::string& name, int fd, How how) {
  const std::string directory = PathOf(dir_fd);
  if (directory.empty()) return TrashMove::kNotKept;
  const std::string path = (directory == "/" ? "" : directory) + "/" + name;
  struct stat st;
  if (::fstat(dir_fd, &st) != 0) return TrashMove::kNotKept;
  // Without a home there is no trash: none is made anywhere else then.
  std::optional<HomeTrash> home = FindHomeTrash(settings);
  if (!home) return TrashMove::kNotKept;
  TrashDirectory trash;
  if (home->device != st.st_dev) {
    const Fd topdir = FindTopdir(dir_fd);
    if (topdir.ok() && OpenTopdirTrash(topdir.get(), settings.uid, &trash)) {
      const TrashMove moved = PutIntoTrash(trash, dir_fd, name, fd, path, how);
      CloseTrashDirectory(&trash);
      if (moved != TrashMove::kNotKept) return moved;
    }
    // Else the home trash, which takes a copy from another file system.
  }
  if (!home->usable || !OpenHomeTrash(*home, &trash)) return TrashMove::kNotKept;
  const TrashMove moved = PutIntoTrash(trash, dir_fd, name, fd, path, how);
  CloseTrashDirectory(&trash);
  return moved;
}

}  // namespace

TrashSettings TrashSettingsFromEnvironment() {
  TrashSettings settings;
  if (const char* home = std::getenv("HOME")) settings.home = home;
  if (const char* data_home = std::getenv("XDG_DATA_HOME")) settings.data_home = data_home;
  settings.uid = ::getuid();
  return settings;
}

TrashMove Trash::Move(int dir_fd, const std::string& name, int fd) const {
  return Put(settings_, dir_fd, name, fd, How::kMove);
}

bool Trash::Copy(int dir_fd, const std::string& name, int fd) const {
  return Put(settings_, dir_fd, name, fd, How::kCopy) == TrashMove::kKept;
}

bool OpenTopdirTrash(int topdir_fd, uid_t uid, TrashDirectory* trash) {
  // $topdir/.Trash/$uid, where .Trash is a real directory with the sticky
  // bit: no other user can then remove or replace what is in it.
  Fd shared(::openat(topdir_fd, ".Trash", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (shared.ok() && ::fstat(shared.get(), &st) == 0 && S_ISDIR(st.st_mode) &&
      (st.st_mode & S_ISVTX) != 0) {
    const Fd own = OpenOwnDirectory(shared.get(), std::to_string(uid).c_str(), uid);
    if (own.ok() && OpenTrashParts(own.get(), uid, trash)) return true;
  }
  // Else $topdir/.Trash-$uid.
  const Fd own = OpenOwnDirectory(topdir_fd, (".Trash-" + std::to_string(uid)).c_str(), uid);
  return own.ok() && OpenTrashParts(own.get(), uid, trash);
}

void CloseTrashDirectory(TrashDirectory* trash) {
  if (trash->files >= 0) ::close(trash->files);
  if (trash->info >= 0) ::close(trash->info);
  *trash = TrashDirectory();
}

std::string TrashInfoPath(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' || byte == '~' ||
        byte == '/') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

}  // namespace vimo
