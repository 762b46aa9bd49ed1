#include "query/name_sort.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

namespace vimo {
namespace {

// Below this many names an insertion sort is quicker than another pass.
constexpr size_t kSmallRange = 32;
// Up to this many names a run is moved in place; beyond, through the spare
// block, which is quicker.
constexpr size_t kInCache = 32;

// The 8 bytes at `bytes` as a big-endian number.
uint64_t BigEndianWord(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

}  // namespace

bool SortedNames::Reserve(uint64_t count) {
  block_.Release();
  entries_ = nullptr;
  next_ = end_ = nullptr;
  capacity_ = size_ = counted_ = 0;
  if (count > std::numeric_limits<uint32_t>::max()) return false;
  const auto n = static_cast<size_t>(count);
  if (!block_.Allocate(BytesFor(n))) return false;
  // The counts first, where they are aligned; the names after them.
  next_ = static_cast<uint32_t*>(block_.data());
  end_ = next_ + kRuns;
  entries_ = reinterpret_cast<Entry*>(end_ + kRuns);
  capacity_ = n;
  return true;
}

size_t SortedNames::RunOf(const char* card) {
  const auto* name = reinterpret_cast<const uint8_t*>(card) + offsetof(CardRecord, Name);
  const size_t length = name[0];
  return (length > 0 ? size_t{name[1]} << 8 : 0) | (length > 1 ? name[2] : 0);
}

void SortedNames::Count(const char* card) {
  ++end_[RunOf(card)];
  ++counted_;
}

bool SortedNames::Add(const char* card) {
  if (size_ == 0) {
    // Every card counted: each run's count becomes where it begins and ends.
    uint32_t at = 0;
    for (size_t r = 0; r < kRuns; ++r) {
      next_[r] = at;
      at += end_[r];
      end_[r] = at;
    }
  }
  const size_t run = RunOf(card);
  if (size_ == counted_ || next_[run] == end_[run]) return false;
  const auto* name = reinterpret_cast<const uint8_t*>(card) + offsetof(CardRecord, Name);
  const size_t length = std::min<size_t>(name[0], 30);  // a damaged length counts as 30
  Entry& entry = entries_[next_[run]++];
  std::memcpy(entry.name, name + 1, length);
  std::memset(entry.name + length, 0, 30 - length);
  entry.name[30] = static_cast<uint8_t>(length);
  const auto index = static_cast<uint32_t>(size_);
  std::memcpy(entry.index, &index, 4);
  ++size_;
  return true;
}

// Sorts names that agree in their bytes before `byte`. Finds the first byte
// in which they do not all agree, counts the names by it, moves them into
// their runs in place (American flag sort) and sorts each run by the bytes
// after it.
void SortedNames::SortFrom(Entry* first, size_t n, size_t byte) {
  if (n < kSmallRange) {
    for (size_t i = 1; i < n; ++i) {
      const Entry moving = first[i];
      size_t j = i;
      for (; j > 0; --j) {
        const int c = std::memcmp(first[j - 1].name + byte, moving.name + byte, kNameBytes - byte);
        if (c < 0 || (c == 0 && IndexOf(first[j - 1]) < IndexOf(moving))) break;
        first[j] = first[j - 1];
      }
      first[j] = moving;
    }
    return;
  }
  // Eight bytes at a time, those after the name masked off.
  for (;; byte += 8) {
    if (byte >= kNameBytes) {
      // Equal names, in file order.
      std::sort(first, first + n,
                [](const Entry& a, const Entry& b) { return IndexOf(a) < IndexOf(b); });
      return;
    }
    const uint64_t mask =
        byte + 8 <= kNameBytes ? ~uint64_t{0} : ~uint64_t{0} << (8 * (byte + 8 - kNameBytes));
    const uint64_t word0 = BigEndianWord(first[0].name + byte);
    uint64_t differ = 0;
    for (size_t i = 1; i < n; ++i) differ |= BigEndianWord(first[i].name + byte) ^ word0;
    differ &= mask;
    if (differ != 0) {
      byte += static_cast<size_t>(std::countl_zero(differ)) / 8;
      break;
    }
  }
  size_t count[256] = {};
  for (size_t i = 0; i < n; ++i) ++count[first[i].name[byte]];
  size_t head[256], end[256];
  size_t at = 0;
  for (int b = 0; b < 256; ++b) {
    head[b] = at;
    at += count[b];
    end[b] = at;
  }
  if (n <= spare_capacity_ && n > kInCache) {
    // Out of place, through the spare block: no chains of dependent moves.
    for (size_t i = 0; i < n; ++i) spare_[head[first[i].name[byte]]++] = first[i];
    std::memcpy(first, spare_, n * sizeof(Entry));
  } else {
    InPlace(first, byte, head, end);
  }
  size_t start = 0;
  for (int b = 0; b < 256; ++b) {
    if (count[b] > 1) SortFrom(first + start, count[b], byte + 1);
    start += count[b];
  }
}

// Moves each name into its run by the byte at `byte` (American flag sort):
// runs begin at `head` and end at `end`.
void SortedNames::InPlace(Entry* first, size_t byte, size_t* head, const size_t* end) {
  for (int b = 0; b < 256; ++b) {
    while (head[b] < end[b]) {
      Entry moving = first[head[b]];
      int digit = moving.name[byte];
      while (digit != b) {
        std::swap(moving, first[head[digit]++]);
        digit = moving.name[byte];
      }
      first[head[b]++] = moving;
    }
  }
}

void SortedNames::Sort() {
  if (size_ == 0) return;
  size_t largest = 0;
  for (size_t r = 0, start = 0; r < kRuns; start = end_[r++])
    largest = std::max<size_t>(largest, end_[r] - start);
  spare_capacity_ = std::min(largest, size_ / kSpareShare);
  if (spare_capacity_ > kInCache && spare_block_.Allocate(spare_capacity_ * sizeof(Entry)))
    spare_ = static_cast<Entry*>(spare_block_.data());
  else spare_capacity_ = 0;
  size_t start = 0;
  for (size_t r = 0; r < kRuns && start < size_; ++r) {
    const size_t end = end_[r];
    if (end - start > 1) SortFrom(entries_ + start, end - start, 2);
    start = end;
  }
  spare_block_.Release();
  spare_ = nullptr;
  spare_capacity_ = 0;
}

}  // namespace vimo
