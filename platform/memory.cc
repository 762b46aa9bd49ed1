/*
 * Hands freed heap memory back to the system, estimates what memory is available, and keeps large
 * blocks in private anonymous mappings, each owned by a single LargeBlock.
 */
#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdio>
#include <limits>

namespace vimo {

void ReleaseFreeMemory() { malloc_trim(0); }

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
  if (this != &other) {
    Release();
    // Emptying the source leaves one owner, so the mapping is not unmapped twice.
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

bool LargeBlock::Allocate(size_t bytes) {
  // The old block goes first, so a failed call leaves the object empty.
  Release();
  if (bytes == 0) return true;
  void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) return false;
  madvise(data, bytes, MADV_HUGEPAGE);  // a hint; without large pages it still works
  data_ = data;
  size_ = bytes;
  return true;
}

void LargeBlock::Release() {
  if (data_ != nullptr) munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

uint64_t AvailableMemory() {
  // Stays at the maximum when no MemAvailable figure can be read: unknown counts as plenty, not as
  // none.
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
