// The order of the sorted view: names compared as unsigned bytes, a name
// that begins another first, equal names in file order.
#ifndef VIMO_QUERY_NAME_SORT_H_
#define VIMO_QUERY_NAME_SORT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "os/memory.h"
#include "os/workers.h"
#include "records/card_record.h"

namespace vimo {

// The names of a card file and their order, without the rest of the cards:
// 35 bytes a card (the name and its place in the file), taken at once for
// the whole file, so that a file too large to sort is known before any work.
//
// The file is read in parts, each part on a thread of its own, twice: first
// the names are counted by their first two bytes (their run), then each is
// put straight into its run, each part into its own places in every run.
// The runs are then sorted, by as many threads as there are parts, each run
// small enough to stay in the CPU's cache where moving names costs little;
// all at once (Sort), or in order as far as they are needed (SortThrough).
// A run that a sample of the names shows to be large is counted and placed
// in pieces: by the byte where its names begin to differ, when they agree
// with the sample before it, else before or after all those. A large run
// the sample missed is split when sorted, and its pieces shared out. The
// order is the same for any number of parts, any sample and any steps.
class SortedNames {
 public:
  // The bytes Reserve takes at most for `count` names read in `parts` parts.
  static uint64_t BytesFor(uint64_t count, size_t parts);

  // Takes room for `count` names read in `parts` parts (at least 1), dropping
  // any held. False when the memory cannot be had or the count is beyond
  // what the order can number.
  bool Reserve(uint64_t count, size_t parts);
  size_t parts() const { return parts_; }

  // Learns from the `n` cards at `cards`, a sample spread over the file,
  // which runs are large and the byte from which their names differ, to
  // split them while counting. Before Count; optional.
  void LearnFrom(const char* cards, size_t n);
  // Counts the names of `n` cards of part `part`, the first of them card
  // `first` of the file (counted from 0), from the cards' bytes as they
  // stand in the file, and makes the room for their names resident. Parts
  // may count at once on their own threads. Every card is counted before
  // Plan.
  void Count(size_t part, uint64_t first, const char* cards, size_t n);
  // From the counts, where each part puts the names of each run.
  void Plan(Workers& workers);
  // Adds the names of `n` cards of part `part`, the first of them card
  // `first`, each part the cards it counted. Parts may add at once. False,
  // and the part adds no more, when a card's run holds no more places for
  // the part: the file changed since it was counted.
  bool Add(size_t part, uint64_t first, const char* cards, size_t n);
  // Whether every card was added as it was counted.
  bool Complete() const;
  // Puts the names in order: within each run a radix sort on their bytes,
  // in place, that passes over bytes all names of a run share at once.
  void Sort(Workers& workers);
  // Puts the first `k` names in order (all, when fewer), from where the last
  // call left off: the runs that hold them and as many after them as make
  // `batch` names at least, but of a run much larger than a batch only the
  // beginning needed, divided off by the bytes where its names differ. Sort
  // is SortThrough all.
  static constexpr size_t kSortBatch = 65536;
  void SortThrough(size_t k, Workers& workers, size_t batch = kSortBatch);

  // Once sorted through any k.
  size_t size() const { return size_; }
  // The k-th name in order (once sorted through it).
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
  // At most this many runs split while counting, each into the names
  // before those that agree with the sample, those by the byte that
  // follows, and those after: keys from kRuns on, kPieces a run.
  static constexpr size_t kMostSplit = 64;
  static constexpr size_t kPieces = 258;
  static constexpr size_t kMostKeys = kRuns + kMostSplit * kPieces;
  struct SplitRun {
    // The bytes from 2 up to `byte` of a padded name of the sample, as
    // big-endian words, and the masks that keep those bytes of a name.
    uint64_t want[4], mask[4];
    size_t words;
    size_t byte;  // the first in which the sample's names differ
  };
  // The sort moves the names of a run through a spare block, when it can
  // have one as large as the run, up to this share of all the names between
  // all threads.
  static constexpr size_t kSpareShare = 8;
  static size_t RunOf(const char* card);

  // A key that holds names, in the order of the names: where its names
  // begin, how many, and the byte before which they all agree. A part's
  // places in a key: the next, and the end.
  struct Run {
    uint32_t start, count, byte;
  };
  struct Places {
    uint32_t next, end;
  };
  static constexpr size_t kPlacesALine = 128 / sizeof(Places);

  static uint32_t IndexOf(const Entry& entry) {
    uint32_t index;
    std::memcpy(&index, entry.index, 4);
    return index;
  }
  class Sorter;
  class Schedule;

  static size_t AreaBytes(uint64_t count, size_t parts);
  // The names a thread's spare block holds at most, and the fewest names of
  // a run split while counting.
  size_t SpareShare() const;
  // A part's counts by key, until Plan; then the spare blocks of the sort.
  uint32_t* Counts(size_t part) const { return reinterpret_cast<uint32_t*>(area_) + part * keys_; }
  // The key of the name of `card`, of run `run`.
  size_t KeyOf(size_t run, const char* card) const;
  // Sorts the `count` runs at `runs`, which hold `names`.
  void SortRuns(const Run* runs, size_t count, size_t names, Workers& workers);
  // Divides `run` for the `needed` names at its beginning into the pieces
  // ahead_ takes (Sorter::Divide).
  void Divide(const Run& run, size_t needed);
  // Calls `take(key)` for each key of the runs [begin, end), in order.
  template <typename Take>
  void ForKeys(size_t begin, size_t end, Take take) const;

  // The names; after them the area of Counts.
  LargeBlock block_;
  Entry* entries_ = nullptr;
  unsigned char* area_ = nullptr;
  // The runs split while counting, by run (kNotSplit: none), and the keys.
  static constexpr uint8_t kNotSplit = 0xFF;
  std::vector<SplitRun> split_;
  std::vector<uint8_t> split_of_;
  size_t keys_ = kRuns;
  // The plan: for each key its place in runs_ (used_ for a key no card
  // counted in, whose places are none); runs_; each part's places.
  LargeBlock plan_block_;
  uint32_t* run_slot_ = nullptr;
  Run* runs_ = nullptr;
  Places* places_ = nullptr;
  size_t used_ = 0;
  size_t stride_ = 0;  // of each part's places
  // Per part: whether a card found no place, and the cards counted and added.
  std::vector<char> incomplete_;
  std::vector<uint64_t> counted_, added_;
  size_t parts_ = 1;
  uint64_t count_ = 0;
  size_t size_ = 0;
  // The names in order so far, and the runs that hold them; the pieces of
  // runs divided for the names in order so far, in order, the next last.
  size_t sorted_ = 0, sorted_runs_ = 0;
  std::vector<Run> ahead_;
};

}  // namespace vimo

#endif  // VIMO_QUERY_NAME_SORT_H_
