#include "query/name_sort.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vimo {
namespace {

// A name as four big-endian words: its 30 bytes padded with zeros, then its
// length. Comparing the words orders the names exactly as comparing their
// bytes does: where the padded bytes first differ, either both are the
// names' own bytes, or the shorter name has ended and the other one goes on
// with a byte above 0, so the shorter is its beginning. Padded bytes that are
// all equal leave the length to decide. The card's index breaks ties, which
// keeps equal names in file order without the cost of a stable sort.
struct SortKey {
  uint64_t words[4];
  size_t index;
};
static_assert(decltype(CardRecord::Name)::kCapacity <= 30);

SortKey KeyOf(const CardRecord& card, size_t index) {
  uint8_t padded[32] = {};
  const std::string_view name = card.Name.View();
  std::memcpy(padded, name.data(), name.size());
  padded[30] = static_cast<uint8_t>(name.size());
  SortKey key;
  for (int w = 0; w < 4; ++w) {
    uint64_t word = 0;
    for (int b = 0; b < 8; ++b) word = (word << 8) | padded[8 * w + b];
    key.words[w] = word;
  }
  key.index = index;
  return key;
}

struct Before {
  bool operator()(const SortKey& a, const SortKey& b) const {
    for (int w = 0; w < 4; ++w)
      if (a.words[w] != b.words[w]) return a.words[w] < b.words[w];
    return a.index < b.index;
  }
};

}  // namespace

void SortByName(std::vector<CardRecord>& cards) {
  if (cards.size() < 2) return;
  // Sorting small keys and moving each card once is far cheaper than
  // moving 95-byte cards through the sort.
  std::vector<SortKey> keys;
  keys.reserve(cards.size());
  for (size_t i = 0; i < cards.size(); ++i) keys.push_back(KeyOf(cards[i], i));
  std::sort(keys.begin(), keys.end(), Before{});
  std::vector<CardRecord> sorted;
  sorted.reserve(cards.size());
  for (const SortKey& key : keys) sorted.push_back(cards[key.index]);
  cards.swap(sorted);
}

}  // namespace vimo
