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

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif

namespace {
PageAdvice page_advice = PageAdvice::kSystem;
}  // namespace

void SetPageAdvice(PageAdvice advice) { page_advice = advice; }

// No advice on the page size: the system's choice. Where it gives large
// pages unasked ("always") it gives them only when it has them ready; asked
// for them ("madvise") it may stop to reclaim and compact memory for them.
// Asking made the sorted view slower on a virtual machine whose freed
// memory goes back to its host, and small pages slower on memory at hand
// (docs/MEASUREMENTS.md).
bool LargeBlock::Allocate(size_t bytes) {
  Release();
  if (bytes == 0) return true;
  void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) return false;
  if (page_advice != PageAdvice::kSystem)  // a hint; the block works without
    madvise(data, bytes, page_advice == PageAdvice::kLarge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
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
  size_t at = (offset + page - 1) / page * page;
  if (at >= end) return;
  // The whole pages at once, without a fault for each, where the system can
  // (a page that begins in the range and ends after it is touched below).
  const size_t whole = (end - at) / page * page;
  if (whole > 0 && madvise(bytes + at, whole, MADV_POPULATE_WRITE) == 0) at += whole;
  // One byte of each page that begins in the range: it is zero already.
  for (; at < end; at += page) bytes[at] = 0;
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
