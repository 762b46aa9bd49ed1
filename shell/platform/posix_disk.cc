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

class PosixFile : public DiskFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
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
    struct stat st;
    if (::fstat(fd_, &st) != 0) return RunErrorFromErrno(errno, kDiskReadError);
    *size = static_cast<uint64_t>(st.st_size);
    return {};
  }

  DiskError Close() override {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return RunErrorFromErrno(errno, kDiskWriteError);
    return {};
  }

 private:
  int fd_;
};

DiskError OpenWith(std::string_view name, int flags, std::unique_ptr<DiskFile>* file) {
  if (!IsPlainFileName(name)) return kPathNotFound;
  const std::string path = Cp865ToUtf8(name);
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return RunErrorFromErrno(errno, kFileNotFound);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kFileAccessDenied;
  }
  *file = std::make_unique<PosixFile>(fd);
  return {};
}

}  // namespace

DiskError PosixDisk::Open(std::string_view name, bool writable, std::unique_ptr<DiskFile>* file) {
  return OpenWith(name, writable ? O_RDWR : O_RDONLY, file);
}

DiskError PosixDisk::Create(std::string_view name, std::unique_ptr<DiskFile>* file) {
  return OpenWith(name, O_RDWR | O_CREAT | O_TRUNC, file);
}

DiskError PosixDisk::Remove(std::string_view name) {
  if (!IsPlainFileName(name)) return kPathNotFound;
  if (::unlink(Cp865ToUtf8(name).c_str()) != 0) return RunErrorFromErrno(errno, kFileAccessDenied);
  return {};
}

DiskError PosixDisk::Rename(std::string_view from, std::string_view to) {
  if (!IsPlainFileName(from) || !IsPlainFileName(to)) return kPathNotFound;
  if (::rename(Cp865ToUtf8(from).c_str(), Cp865ToUtf8(to).c_str()) != 0)
    return RunErrorFromErrno(errno, kFileAccessDenied);
  return {};
}

std::vector<std::string> PosixDisk::List() {
  std::vector<std::string> names;
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat st;
    if (::stat(entry->d_name, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::string name;
    const std::string_view utf8(entry->d_name);
    for (size_t i = 0; i < utf8.size();) {
      const char32_t c = cp865_internal::DecodeUtf8(utf8.data(), utf8.size(), i);
      name += static_cast<char>(UnicodeToCp865(c).value_or('?'));
    }
    names.push_back(std::move(name));
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vimo
