// Files of the current directory.
//
// Names are code page 865 bytes, as the program holds them, and name plain
// files of the current directory: a name holding "/" is refused like a name
// the file system refuses. Every call returns 0 or a DOS run-time error
// number. PosixDisk is the real directory; MemoryDisk serves the tests.
#ifndef VIMO_SHELL_PLATFORM_DISK_H_
#define VIMO_SHELL_PLATFORM_DISK_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vimo {

class DiskFile {
 public:
  virtual ~DiskFile() = default;
  // Reads up to `n` bytes at `offset`; `*got` is how many were read.
  virtual int ReadAt(uint64_t offset, char* buffer, size_t n, size_t* got) = 0;
  // Writes all `n` bytes at `offset`; anything less is a failure.
  virtual int WriteAt(uint64_t offset, const char* data, size_t n) = 0;
  virtual int Size(uint64_t* size) = 0;
  virtual int Close() = 0;
};

class Disk {
 public:
  virtual ~Disk() = default;
  // Opens an existing file for reading, and for writing when `writable`.
  virtual int Open(std::string_view name, bool writable, std::unique_ptr<DiskFile>* file) = 0;
  // Creates a file for reading and writing; an existing one is emptied.
  virtual int Create(std::string_view name, std::unique_ptr<DiskFile>* file) = 0;
  virtual int Remove(std::string_view name) = 0;
  // Replaces `to` by `from` in one step.
  virtual int Rename(std::string_view from, std::string_view to) = 0;
  // The names of the regular files, in name order.
  virtual std::vector<std::string> List() = 0;
};

// Whether `name` may be used at all: a plain name in the current directory.
bool IsPlainFileName(std::string_view name);

// Matches `name` against a pattern of "*" (any run of characters), "?" (any
// one character) and literal characters, case-sensitive.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace vimo

#endif  // VIMO_SHELL_PLATFORM_DISK_H_
