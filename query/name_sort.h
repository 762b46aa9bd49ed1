// The order of the sorted view: names compared as unsigned bytes, a name
// that begins another first, equal names in file order.
#ifndef VIMO_QUERY_NAME_SORT_H_
#define VIMO_QUERY_NAME_SORT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/memory.h"
#include "records/card_record.h"

namespace vimo {

// The names of a card file and their order, without the rest of the cards:
// 35 bytes a card (the name and its place in the file), taken at once for
// the whole file, so that a file too large to sort is known before any work.
//
// The names are given twice, in file order: first to be counted by their
// first two bytes, then to be put straight into the run of those two bytes.
// The runs are then sorted one by one, each small enough to stay in the
// CPU's cache, where moving names costs little.
class SortedNames {
 public:
  // The bytes Reserve takes for `count` names.
  static uint64_t BytesFor(uint64_t count) {
    return count * sizeof(Entry) + count / kSpareShare * sizeof(Entry) +
           2 * sizeof(uint32_t) * kRuns;
  }

  // Takes room for `count` names, dropping any held. False when the memory
  // cannot be had or the count is beyond what the order can number.
  bool Reserve(uint64_t count);
  // Counts the name of the next card, from the card's bytes as they stand
  // in the file. Every card is counted before the first is added.
  void Count(const char* card);
  // Adds the name of the next card in file order. False when the card was
  // not counted, as when the file changed since.
  bool Add(const char* card);
  // Puts the names in order: within each run a radix sort on their bytes,
  // in place, that passes over bytes all names of a run share at once.
  void Sort();

  size_t size() const { return size_; }
  // The k-th name in order (in file order before Sort).
  std::string_view Name(size_t k) const {
    return {reinterpret_cast<const char*>(entries_[k].name), entries_[k].name[30]};
  }
  // The position in the file, counted from 0, of the k-th card in order.
  uint32_t FileIndex(size_t k) const { return IndexOf(entries_[k]); }

 private:
  // One name in the order: its 30 bytes padded with zeros, then its length,
  // then its card's index in the file. Comparing the first 31 bytes orders
  // the names exactly as comparing their texts does: where the padded bytes
  // first differ, either both are the names' own bytes, or the shorter name
  // has ended and the other goes on with a byte above 0, so the shorter is
  // its beginning. Padded bytes that are all equal leave the length to
  // decide, and equal names their index.
  static constexpr size_t kNameBytes = 31;
  static_assert(decltype(CardRecord::Name)::kCapacity == 30);
  struct Entry {
    uint8_t name[kNameBytes];
    uint8_t index[4];
  };
  static_assert(sizeof(Entry) == 35);

  // Runs by the first two bytes of the padded name.
  static constexpr size_t kRuns = 65536;
  // The sort moves the names of a run through a spare block, when it can
  // have one as large as the run, up to this share of all the names.
  static constexpr size_t kSpareShare = 8;
  static size_t RunOf(const char* card);

  static uint32_t IndexOf(const Entry& entry) {
    uint32_t index;
    std::memcpy(&index, entry.index, 4);
    return index;
  }
  static bool Before(const Entry& a, const Entry& b, size_t byte);
  void SortFrom(Entry* data, Entry* other, bool home, size_t n, size_t byte);
  static void InPlace(Entry* first, size_t byte, size_t* head, const size_t* end);

  LargeBlock block_, spare_block_;
  Entry* entries_ = nullptr;
  Entry* spare_ = nullptr;
  size_t spare_capacity_ = 0;
  // Per run: where its next name goes, and its count, then its end.
  uint32_t* next_ = nullptr;
  uint32_t* end_ = nullptr;
  size_t counted_ = 0;
  size_t size_ = 0;
};

}  // namespace vimo

#endif  // VIMO_QUERY_NAME_SORT_H_
