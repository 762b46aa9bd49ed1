#include "os/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace vimo {

void ReleaseFreeMemory() { malloc_trim(0); }

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

bool LargeBlock::Allocate(size_t bytes, bool large_pages) {
  Release();
  if (bytes == 0) return true;
  void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) return false;
  // A hint; without large pages it still works.
  madvise(data, bytes, large_pages ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
  data_ = data;
  size_ = bytes;
  return true;
}

void LargeBlock::Release() {
  if (data_ != nullptr) munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

void LargeBlock::Touch(size_t offset, size_t length) {
  static const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t end = std::min(offset + length, size_);
  char* const bytes = static_cast<char*>(data_);
  // One byte of each page that begins in the range: it is zero already.
  for (size_t at = (offset + page - 1) / page * page; at < end; at += page) bytes[at] = 0;
}

uint64_t AvailableMemory() {
  uint64_t available = std::numeric_limits<uint64_t>::max();
  if (std::FILE* meminfo = std::fopen("/proc/meminfo", "re")) {
    char line[256];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, meminfo)) {
      if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
        available = static_cast<uint64_t>(kib) * 1024;
        break;
      }
    }
    std::fclose(meminfo);
  }
  return available;
}

}  // namespace vimo
