// The program's use of the machine's memory.
#ifndef VIMO_OS_MEMORY_H_
#define VIMO_OS_MEMORY_H_

#include <cstddef>
#include <cstdint>
#include <utility>

namespace vimo {

// Gives the memory freed since the last call back to the system, so a
// command that held much leaves the program as small as it was.
void ReleaseFreeMemory();

// A large block of memory taken straight from the system and given back to
// it when destroyed, in pages of the size the system chooses. Its bytes are
// zero until written.
class LargeBlock {
 public:
  LargeBlock() = default;
  LargeBlock(LargeBlock&& other) noexcept { *this = std::move(other); }
  LargeBlock& operator=(LargeBlock&& other) noexcept;
  ~LargeBlock() { Release(); }

  // Takes `bytes` bytes in place of any held; false when the system cannot
  // give them (nothing is held then).
  bool Allocate(size_t bytes);
  void Release();
  void* data() const { return data_; }
  // Makes the pages that begin in the `length` bytes from `offset` resident
  // now, their bytes still zero, so that writing them later costs no page
  // faults: in one call where the system can, else a fault a page. Threads
  // may touch distinct ranges of one block at once.
  void Touch(size_t offset, size_t length);

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
};

// What LargeBlock asks the system for: nothing, leaving the page size to
// the system's own policy, as the program does; or large or small pages,
// for the measurements that compare them. Set before any block is taken.
enum class PageAdvice { kSystem, kLarge, kSmall };
void SetPageAdvice(PageAdvice advice);

// The bytes the system can give without swapping or taking them from other
// programs; the largest value when it cannot tell.
uint64_t AvailableMemory();

}  // namespace vimo

#endif  // VIMO_OS_MEMORY_H_
