#include "query/name_sort.h"

#include <algorithm>
#include <array>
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

// kKeep[n]: 0xFF for the first n bytes of a name, 0 for the rest.
constexpr auto kKeep = [] {
  std::array<std::array<uint8_t, 32>, 31> keep{};
  for (size_t n = 0; n <= 30; ++n)
    for (size_t b = 0; b < n; ++b) keep[n][b] = 0xFF;
  return keep;
}();

}  // namespace

bool SortedNames::Reserve(uint64_t count) {
  block_.Release();
  entries_ = nullptr;
  next_ = end_ = nullptr;
  size_ = counted_ = 0;
  if (count > std::numeric_limits<uint32_t>::max()) return false;
  const auto n = static_cast<size_t>(count);
  if (!block_.Allocate(BytesFor(n))) return false;
  // The counts first, where they are aligned; the names after them.
  next_ = static_cast<uint32_t*>(block_.data());
  end_ = next_ + kRuns;
  entries_ = reinterpret_cast<Entry*>(end_ + kRuns);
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
  // Built whole with operations of fixed size, then stored at once.
  Entry entry;
  const uint8_t* keep = kKeep[length].data();
  for (size_t b = 0; b < 30; ++b) entry.name[b] = name[1 + b] & keep[b];
  entry.name[30] = static_cast<uint8_t>(length);
  const auto index = static_cast<uint32_t>(size_);
  std::memcpy(entry.index, &index, 4);
  entries_[next_[run]++] = entry;
  ++size_;
  return true;
}

// Whether `a` goes before `b`, names that agree before `byte`.
bool SortedNames::Before(const Entry& a, const Entry& b, size_t byte) {
  for (;; byte += 8) {
    const size_t at = std::min(byte, kNameBytes - 8);
    const uint64_t x = BigEndianWord(a.name + at), y = BigEndianWord(b.name + at);
    if (x != y) return x < y;
    if (at + 8 >= kNameBytes) return IndexOf(a) < IndexOf(b);
  }
}

// Sorts the `n` names at `data` that agree in their bytes before `byte`.
// `other` is room for as many names or null; the names end at `data` when
// `home`, else at `other`. Finds the first byte in which the names do not all
// agree and counts them by it; moves them into their runs by it, into
// `other` when there is room (the runs are then sorted from there, and
// `data` is their room), else in place (American flag sort); then sorts
// each run by the bytes after it.
void SortedNames::SortFrom(Entry* data, Entry* other, bool home, size_t n, size_t byte) {
  // Where the names of a finished run go.
  const auto finish = [&](Entry* at, size_t count) {
    if (!home) std::memcpy(other + (at - data), at, count * sizeof(Entry));
  };
  if (n < kSmallRange) {
    for (size_t i = 1; i < n; ++i) {
      const Entry moving = data[i];
      size_t j = i;
      for (; j > 0 && Before(moving, data[j - 1], byte); --j) data[j] = data[j - 1];
      data[j] = moving;
    }
    finish(data, n);
    return;
  }
  // Eight bytes at a time; the last eight of the name end at its length.
  for (;;) {
    if (byte >= kNameBytes) {
      // Equal names, in file order: as they came, unless moved in place.
      const auto by_index = [](const Entry& a, const Entry& b) { return IndexOf(a) < IndexOf(b); };
      if (!std::is_sorted(data, data + n, by_index)) std::sort(data, data + n, by_index);
      finish(data, n);
      return;
    }
    const size_t at = std::min(byte, kNameBytes - 8);
    const uint64_t word0 = BigEndianWord(data[0].name + at);
    uint64_t differ = 0;
    for (size_t i = 1; i < n; ++i) differ |= BigEndianWord(data[i].name + at) ^ word0;
    if (differ != 0) {
      byte = at + static_cast<size_t>(std::countl_zero(differ)) / 8;
      break;
    }
    byte = at + 8;
  }
  // Counted in two halves, so that the two can be moved into their runs
  // side by side: two chains of moves instead of one.
  const size_t half = n / 2;
  size_t count[256] = {}, second[256] = {};
  for (size_t i = 0; i < half; ++i) ++count[data[i].name[byte]];
  for (size_t i = half; i < n; ++i) ++second[data[i].name[byte]];
  size_t head[256], end[256], head2[256];
  size_t at = 0;
  for (int b = 0; b < 256; ++b) {
    head[b] = at;
    head2[b] = at + count[b];
    count[b] += second[b];
    at += count[b];
    end[b] = at;
  }
  size_t start = 0;
  if (other != nullptr && n > kInCache) {
    for (size_t i = 0, j = half; i < half; ++i, ++j) {
      other[head[data[i].name[byte]]++] = data[i];
      other[head2[data[j].name[byte]]++] = data[j];
    }
    if (n % 2 != 0) other[head2[data[n - 1].name[byte]]++] = data[n - 1];
    for (int b = 0; b < 256; ++b) {
      if (count[b] > 0) SortFrom(other + start, data + start, !home, count[b], byte + 1);
      start += count[b];
    }
  } else {
    InPlace(data, byte, head, end);
    for (int b = 0; b < 256; ++b) {
      if (count[b] > 0) {
        // Without room beside them (a run too large for the spare block,
        // and so every run above it), a run may use the spare block.
        Entry* room = other != nullptr              ? other + start
                      : count[b] <= spare_capacity_ ? spare_
                                                    : nullptr;
        SortFrom(data + start, room, home, count[b], byte + 1);
      }
      start += count[b];
    }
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
    const size_t n = end - start;
    if (n > 1) SortFrom(entries_ + start, n <= spare_capacity_ ? spare_ : nullptr, true, n, 2);
    start = end;
  }
  spare_block_.Release();
  spare_ = nullptr;
  spare_capacity_ = 0;
}

}  // namespace vimo
