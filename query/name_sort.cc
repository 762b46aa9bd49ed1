#include "query/name_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <utility>

namespace vimo {
namespace {

// Below this many names an insertion sort is quicker than another pass.
constexpr size_t kSmallRange = 32;
// Up to this many names a run is moved in place; beyond, through the spare
// block, which is quicker.
constexpr size_t kInCache = 32;
// With several threads, a run larger than a thread's spare block and than
// this is split by one thread and its pieces are shared out; a smaller one
// is sorted whole by the thread that takes it.
constexpr size_t kSplitAbove = 4096;
// The runs a thread takes at once: up to this many, or this many names.
constexpr size_t kBatchRuns = 64;
constexpr size_t kBatchNames = 16384;
// The pieces of split runs waiting for a thread; a split that finds no room
// sorts its pieces itself.
constexpr size_t kWaitingPieces = 4096;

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

// Names that agree before `byte`, from where they begin.
struct Task {
  uint32_t start, count, byte;
};

}  // namespace

// Sorts runs of names, on one thread, with a spare block of its own.
class SortedNames::Sorter {
 public:
  Sorter(Entry* spare, size_t capacity) : spare_(spare), capacity_(spare ? capacity : 0) {}

  // Sorts the `n` names at `data` that agree before `byte`, in place.
  void SortRun(Entry* data, size_t n, size_t byte) {
    SortFrom(data, n <= capacity_ ? spare_ : nullptr, true, n, byte);
  }
  // Takes work from `schedule` until there is none.
  void Serve(Schedule& schedule, Entry* entries);
  // Divides the names of `run` by the first byte in which they do not all
  // agree and gives the pieces, in order, in `pieces`: their number, at
  // least 1 (the names in order when they all agree). When a piece of the
  // names of the fewest smallest values there holds `needed` names (at
  // least 1) and not all, that piece and the rest; else a piece for each
  // value.
  size_t Divide(Entry* entries, const Run& run, size_t needed, Run* pieces);

 private:
  void Split(Schedule& schedule, Entry* entries, const Task& task);
  void SortFrom(Entry* data, Entry* other, bool home, size_t n, size_t byte);
  static size_t FirstDisagreement(const Entry* data, size_t n, size_t byte);
  static void EqualNames(Entry* data, size_t n);
  static void MoveApart(const Entry* data, Entry* other, size_t n, size_t byte, size_t* count);
  static void MoveInPlace(Entry* data, size_t n, size_t byte, size_t* count);
  static bool Before(const Entry& a, const Entry& b, size_t byte);

  Entry* spare_;
  size_t capacity_;
};

// The work of sorting on several threads: first the runs too large for a
// thread's spare block, each split by one thread into pieces that any
// thread may take; then the pieces, and the other runs in batches.
class SortedNames::Schedule {
 public:
  enum class Kind { kDone, kSplit, kSort, kRuns };
  struct Work {
    Kind kind = Kind::kDone;
    Task task{};
    size_t first = 0, end = 0;  // runs_[first, end) for kRuns
  };

  Schedule(const Run* runs, size_t used, size_t split_above)
      : runs_(runs), used_(used), split_above_(split_above) {
    for (size_t u = 0; u < used; ++u)
      if (runs[u].count > split_above)
        large_.push_back({runs[u].start, runs[u].count, runs[u].byte});
    pieces_.reserve(kWaitingPieces);
  }

  size_t split_above() const { return split_above_; }
  const Run& run(size_t u) const { return runs_[u]; }

  // The next work; waits while there is none but splits still going on.
  Work Next() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (next_large_ < large_.size()) {
        ++splitting_;
        return {Kind::kSplit, large_[next_large_++]};
      }
      if (!pieces_.empty()) {
        const Task piece = pieces_.back();
        pieces_.pop_back();
        if (piece.count <= split_above_) return {Kind::kSort, piece};
        ++splitting_;
        return {Kind::kSplit, piece};
      }
      if (next_run_ < used_) {
        Work work{Kind::kRuns, {}, next_run_, next_run_};
        for (size_t names = 0;
             work.end < used_ && work.end - work.first < kBatchRuns && names < kBatchNames;)
          names += runs_[work.end++].count;
        next_run_ = work.end;
        return work;
      }
      if (splitting_ == 0) return {};
      wake_.wait(lock);
    }
  }
  // Offers the pieces of a split to the other threads; returns how many of
  // the first ones were taken, the rest are the caller's.
  size_t Share(const Task* pieces, size_t n) {
    size_t taken = 0;
    {
      const std::lock_guard lock(mutex_);
      for (; taken < n && pieces_.size() < kWaitingPieces; ++taken)
        pieces_.push_back(pieces[taken]);
    }
    if (taken > 0) wake_.notify_all();
    return taken;
  }
  // A split has shared its pieces.
  void SplitDone() {
    bool last;
    {
      const std::lock_guard lock(mutex_);
      last = --splitting_ == 0;
    }
    if (last) wake_.notify_all();
  }

 private:
  const Run* runs_;
  const size_t used_, split_above_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Task> large_, pieces_;
  size_t next_large_ = 0, next_run_ = 0, splitting_ = 0;
};

size_t SortedNames::AreaBytes(uint64_t count, size_t parts) {
  return std::max<uint64_t>(parts * kMostKeys * sizeof(uint32_t),
                            count / kSpareShare * sizeof(Entry));
}

namespace {
uint64_t EntryBytes(uint64_t count) { return (count * 35 + 63) / 64 * 64; }
}  // namespace

uint64_t SortedNames::BytesFor(uint64_t count, size_t parts) {
  parts = std::max<size_t>(parts, 1);
  const uint64_t plan = kMostKeys * (sizeof(uint32_t) + sizeof(Run)) +
                        parts * (kMostKeys + kPlacesALine) * sizeof(Places);
  return EntryBytes(count) + AreaBytes(count, parts) + plan;
}

bool SortedNames::Reserve(uint64_t count, size_t parts) {
  block_.Release();
  plan_block_.Release();
  entries_ = nullptr;
  area_ = nullptr;
  run_slot_ = nullptr;
  runs_ = nullptr;
  places_ = nullptr;
  used_ = stride_ = size_ = 0;
  sorted_ = sorted_runs_ = 0;
  ahead_.clear();
  count_ = 0;
  parts_ = std::max<size_t>(parts, 1);
  split_.clear();
  split_of_.assign(kRuns, kNotSplit);
  keys_ = kRuns;
  incomplete_.assign(parts_, 0);
  counted_.assign(parts_, 0);
  added_.assign(parts_, 0);
  if (count > std::numeric_limits<uint32_t>::max()) return false;
  const uint64_t entry_bytes = EntryBytes(count);
  const uint64_t area_bytes = AreaBytes(count, parts_);
  if (!block_.Allocate(entry_bytes + area_bytes)) return false;
  if (!plan_block_.Allocate(BytesFor(count, parts_) - entry_bytes - area_bytes)) {
    block_.Release();
    return false;
  }
  entries_ = static_cast<Entry*>(block_.data());
  area_ = static_cast<unsigned char*>(block_.data()) + entry_bytes;
  run_slot_ = static_cast<uint32_t*>(plan_block_.data());
  runs_ = reinterpret_cast<Run*>(run_slot_ + kMostKeys);
  places_ = reinterpret_cast<Places*>(runs_ + kMostKeys);
  count_ = count;
  return true;
}

size_t SortedNames::SpareShare() const {
  return static_cast<size_t>(count_ / (kSpareShare * parts_));
}

// Inlined, as PadName, WriteEntry and KeyOf: called for each card of the
// passes over the file.
[[gnu::always_inline]] inline size_t SortedNames::RunOf(const char* card) {
  const auto* name = reinterpret_cast<const uint8_t*>(card) + offsetof(CardRecord, Name);
  const size_t length = name[0];
  return (length > 0 ? size_t{name[1]} << 8 : 0) | (length > 1 ? name[2] : 0);
}

namespace {

// The name of `card` padded as in an Entry, as four words in the machine's
// order: its bytes, zeros after its length, then the length (a damaged
// length counts as 30), then a byte of zero. Loaded and masked a word at a
// time from the card, without going through memory.
struct PaddedName {
  uint64_t words[4];
  size_t length;
};
[[gnu::always_inline]] inline PaddedName PadName(const char* card) {
  const auto* name = reinterpret_cast<const uint8_t*>(card) + offsetof(CardRecord, Name);
  PaddedName padded;
  padded.length = std::min<size_t>(name[0], 30);
  const uint8_t* keep = kKeep[padded.length].data();
  for (size_t w = 0; w < 4; ++w) {
    uint64_t chars, mask;
    std::memcpy(&chars, name + 1 + 8 * w, 8);  // within the card: the name's bytes and 2 more
    std::memcpy(&mask, keep + 8 * w, 8);
    padded.words[w] = chars & mask;
  }
  // Byte 30 of the padded name is byte 6 of the last word.
  constexpr int kShift = std::endian::native == std::endian::little ? 48 : 8;
  padded.words[3] |= uint64_t{padded.length} << kShift;
  return padded;
}

// Writes the entry of `card` at `at`: its padded name and, over the padded
// name's last byte (a zero), `index`. The name's bytes are masked and
// stored a half at a time and the length and index stored alone, so that
// nothing is stored and read again: a wide load of narrower stores waits
// for them to reach the cache.
[[gnu::always_inline]] inline void WriteEntry(const char* card, uint32_t index, unsigned char* at) {
  const auto* name = reinterpret_cast<const uint8_t*>(card) + offsetof(CardRecord, Name);
  const uint8_t length = std::min<uint8_t>(name[0], 30);
  const uint8_t* keep = kKeep[length].data();
  for (size_t half = 0; half < 2; ++half) {
    uint64_t chars[2], mask[2];
    std::memcpy(chars, name + 1 + 16 * half, 16);  // within the card: the name and 2 more
    std::memcpy(mask, keep + 16 * half, 16);
    chars[0] &= mask[0];
    chars[1] &= mask[1];
    std::memcpy(at + 16 * half, chars, 16);
  }
  at[30] = length;
  std::memcpy(at + 31, &index, 4);
}

// The padded name's bytes.
void PaddedBytes(const PaddedName& padded, uint8_t* bytes) {
  for (size_t w = 0; w < 4; ++w) std::memcpy(bytes + 8 * w, &padded.words[w], 8);
}

}  // namespace

void SortedNames::LearnFrom(const char* cards, size_t n) {
  // Runs expected to hold more names than a thread's spare block, the
  // largest first.
  const size_t large = std::max(SpareShare(), kSplitAbove);
  std::vector<std::pair<uint32_t, uint32_t>> by_run(n);  // run, card
  for (size_t i = 0; i < n; ++i)
    by_run[i] = {static_cast<uint32_t>(RunOf(cards + i * kCardSize)), static_cast<uint32_t>(i)};
  std::sort(by_run.begin(), by_run.end());
  struct Found {
    size_t sampled;
    size_t run;
    SplitRun split;
  };
  std::vector<Found> found;
  for (size_t i = 0, end; i < n; i = end) {
    for (end = i + 1; end < n && by_run[end].first == by_run[i].first;) ++end;
    if (static_cast<double>(end - i) * static_cast<double>(count_) / static_cast<double>(n) <=
        static_cast<double>(large))
      continue;
    uint8_t first[32], padded[32];
    PaddedBytes(PadName(cards + by_run[i].second * kCardSize), first);
    size_t differ = kNameBytes;
    for (size_t j = i + 1; j < end; ++j) {
      PaddedBytes(PadName(cards + by_run[j].second * kCardSize), padded);
      size_t b = 2;
      while (b < differ && padded[b] == first[b]) ++b;
      differ = b;
    }
    // Names that all agree to their last byte are not split.
    if (differ >= kNameBytes - 1) continue;
    Found f{end - i, by_run[i].first, {}};
    f.split.byte = differ;
    f.split.words = (differ + 7) / 8;
    for (size_t w = 0; w < f.split.words; ++w) {
      uint8_t keep[8] = {};
      for (size_t b = 0; b < 8; ++b) keep[b] = 8 * w + b >= 2 && 8 * w + b < differ ? 0xFF : 0;
      f.split.mask[w] = BigEndianWord(keep);
      f.split.want[w] = BigEndianWord(first + 8 * w) & f.split.mask[w];
    }
    found.push_back(f);
  }
  std::sort(found.begin(), found.end(),
            [](const Found& a, const Found& b) { return a.sampled > b.sampled; });
  found.resize(std::min(found.size(), kMostSplit));
  std::sort(found.begin(), found.end(),
            [](const Found& a, const Found& b) { return a.run < b.run; });
  split_.clear();
  split_of_.assign(kRuns, kNotSplit);
  for (const Found& f : found) {
    split_of_[f.run] = static_cast<uint8_t>(split_.size());
    split_.push_back(f.split);
  }
  keys_ = kRuns + split_.size() * kPieces;
}

[[gnu::always_inline]] inline size_t SortedNames::KeyOf(size_t run, const char* card) const {
  const uint8_t split = split_of_[run];
  if (split == kNotSplit) return run;
  const SplitRun& s = split_[split];
  const size_t first = kRuns + split * kPieces;
  const PaddedName padded = PadName(card);
  for (size_t w = 0; w < s.words; ++w) {
    uint64_t word = padded.words[w];
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    const uint64_t bytes = word & s.mask[w];
    if (bytes != s.want[w]) return bytes < s.want[w] ? first : first + kPieces - 1;
  }
  const size_t at = s.byte;  // below 30: one of the name's own bytes
  const auto* chars = reinterpret_cast<const uint8_t*>(card) + offsetof(CardRecord, Name) + 1;
  return first + 1 + (at < padded.length ? chars[at] : 0);
}

template <typename Take>
void SortedNames::ForKeys(size_t begin, size_t end, Take take) const {
  for (size_t r = begin; r < end; ++r) {
    const uint8_t split = split_of_[r];
    if (split == kNotSplit) {
      take(r, 2);
      continue;
    }
    const size_t first = kRuns + split * kPieces;
    const size_t byte = split_[split].byte;
    take(first, 2);
    for (size_t k = 1; k + 1 < kPieces; ++k) take(first + k, byte + 1);
    take(first + kPieces - 1, 2);
  }
}

void SortedNames::Count(size_t part, uint64_t first, const char* cards, size_t n) {
  uint32_t* const counts = Counts(part);
  // The whole table resident at once: Plan reads all of it, and a page
  // read before it is written costs the sort that writes it later a fault
  // that stops every thread.
  if (counted_[part] == 0)
    block_.Touch(static_cast<size_t>(reinterpret_cast<unsigned char*>(counts) -
                                     static_cast<unsigned char*>(block_.data())),
                 keys_ * sizeof(uint32_t));
  if (split_.empty()) {
    for (size_t i = 0; i < n; ++i) ++counts[RunOf(cards + i * kCardSize)];
  } else {
    for (size_t i = 0; i < n; ++i) {
      const char* card = cards + i * kCardSize;
      const size_t run = RunOf(card);
      ++counts[KeyOf(run, card)];
    }
  }
  counted_[part] += n;
  // The first touch of the names' room, on as many threads as count.
  block_.Touch(first * sizeof(Entry), n * sizeof(Entry));
}

void SortedNames::Plan(Workers& workers) {
  // The runs in slices, one a part: first each slice's keys that hold names
  // and its names, then from where each slice begins in both, the keys in
  // order and every part's places in them. Each part's counts are read in
  // order, as they lie.
  const size_t slices = parts_;
  const auto slice_begin = [&](size_t s) { return kRuns * s / slices; };
  std::vector<uint64_t> used(slices + 1), names(slices + 1);
  workers.Run(slices, [&](size_t s) {
    const size_t begin = slice_begin(s), end = slice_begin(s + 1);
    ForKeys(begin, end, [&](size_t key, size_t) { run_slot_[key] = Counts(0)[key]; });
    for (size_t p = 1; p < parts_; ++p)
      ForKeys(begin, end, [&](size_t key, size_t) { run_slot_[key] += Counts(p)[key]; });
    ForKeys(begin, end, [&](size_t key, size_t) {
      used[s + 1] += run_slot_[key] != 0;
      names[s + 1] += run_slot_[key];
    });
  });
  for (size_t s = 0; s < slices; ++s) {
    used[s + 1] += used[s];
    names[s + 1] += names[s];
  }
  used_ = used[slices];
  // Each part's places, the last for none, in cache lines of their own:
  // the parts add at once.
  stride_ = (used_ + 1 + kPlacesALine - 1) / kPlacesALine * kPlacesALine;
  for (size_t p = 0; p < parts_; ++p) places_[p * stride_ + used_] = {0, 0};
  workers.Run(slices, [&](size_t s) {
    const size_t begin = slice_begin(s), end = slice_begin(s + 1);
    size_t u = used[s];
    auto at = static_cast<uint32_t>(names[s]);
    ForKeys(begin, end, [&](size_t key, size_t byte) {
      const uint32_t total = run_slot_[key];
      if (total == 0) {
        run_slot_[key] = static_cast<uint32_t>(used_);
        return;
      }
      runs_[u] = {at, total, static_cast<uint32_t>(byte)};
      at += total;
      run_slot_[key] = static_cast<uint32_t>(u++);
    });
    // Each part's places follow those of the part before it.
    for (size_t p = 0; p < parts_; ++p) {
      Places* const places = places_ + p * stride_;
      const Places* const before = p == 0 ? nullptr : places - stride_;
      const uint32_t* const counts = Counts(p);
      ForKeys(begin, end, [&](size_t key, size_t) {
        const uint32_t slot = run_slot_[key];
        if (slot == used_) return;
        const uint32_t start = before ? before[slot].end : runs_[slot].start;
        places[slot] = {start, start + counts[key]};
      });
    }
  });
}

bool SortedNames::Add(size_t part, uint64_t first, const char* cards, size_t n) {
  if (incomplete_[part]) return false;
  Places* const places = places_ + part * stride_;
  // In locals: the stores to the names could change the members for all
  // the compiler knows.
  const uint32_t* const run_slot = run_slot_;
  Entry* const entries = entries_;
  const bool split = !split_.empty();
  for (size_t i = 0; i < n; ++i) {
    const char* card = cards + i * kCardSize;
    const size_t run = RunOf(card);
    Places& to = places[run_slot[split ? KeyOf(run, card) : run]];
    if (to.next == to.end) {
      incomplete_[part] = 1;
      return false;
    }
    WriteEntry(card, static_cast<uint32_t>(first + i),
               reinterpret_cast<unsigned char*>(entries + to.next++));
  }
  added_[part] += n;
  return true;
}

bool SortedNames::Complete() const {
  for (size_t p = 0; p < parts_; ++p)
    if (incomplete_[p] || added_[p] != counted_[p]) return false;
  return true;
}

void SortedNames::Sort(Workers& workers) { SortThrough(static_cast<size_t>(count_), workers); }

void SortedNames::SortThrough(size_t k, Workers& workers, size_t batch) {
  size_ = static_cast<size_t>(count_);
  k = std::min(k, size_);
  std::vector<Run> runs;
  while (sorted_ < k) {
    // The runs that hold the names up to k, and as many after them as make
    // a batch worth starting the threads for. Of a run much larger than a
    // batch of which only a beginning is needed, that beginning is divided
    // off, and the rest waits.
    runs.clear();
    size_t names = 0;
    while (sorted_ + names < k || names < batch) {
      const bool divided = !ahead_.empty();
      if (!divided && sorted_runs_ == used_) break;
      const Run next = divided ? ahead_.back() : runs_[sorted_runs_];
      if (divided) ahead_.pop_back();
      else ++sorted_runs_;
      const size_t needed = sorted_ + names < k ? k - sorted_ - names : 0;
      if (next.count > 2 * batch && needed < next.count / 4 && next.byte < kNameBytes) {
        if (needed == 0 && names > 0) {
          // The batch has the names asked for: the rest of it waits.
          if (divided) ahead_.push_back(next);
          else --sorted_runs_;
          break;
        }
        Divide(next, needed);
        continue;
      }
      runs.push_back(next);
      names += next.count;
    }
    if (runs.empty()) break;
    SortRuns(runs.data(), runs.size(), names, workers);
    sorted_ += names;
  }
}

void SortedNames::Divide(const Run& run, size_t needed) {
  Sorter sorter(nullptr, 0);  // divides in place
  Run pieces[256];
  const size_t n = sorter.Divide(entries_, run, needed, pieces);
  for (size_t i = n; i > 0; --i) ahead_.push_back(pieces[i - 1]);
}

void SortedNames::SortRuns(const Run* runs, size_t count, size_t names, Workers& workers) {
  // Each thread's spare block in the area, which the counts no longer need.
  size_t largest = 0;
  for (size_t u = 0; u < count; ++u) largest = std::max<size_t>(largest, runs[u].count);
  size_t capacity = std::min(largest, SpareShare());
  if (capacity <= kInCache) capacity = 0;
  Entry* const spares = capacity > 0 ? reinterpret_cast<Entry*>(area_) : nullptr;
  if (parts_ == 1) {
    Sorter sorter(spares, capacity);
    for (size_t u = 0; u < count; ++u)
      if (runs[u].count > 1) sorter.SortRun(entries_ + runs[u].start, runs[u].count, runs[u].byte);
    return;
  }
  // A run too large for a thread's spare block is split and its pieces
  // shared out; so is one that holds more than a thread's share of a small
  // batch, so that every thread has work.
  const size_t split_above = std::max(std::min(capacity, names / parts_), kSplitAbove);
  Schedule schedule(runs, count, split_above);
  workers.Run(parts_, [&](size_t p) {
    Sorter sorter(spares ? spares + p * capacity : nullptr, capacity);
    sorter.Serve(schedule, entries_);
  });
}

void SortedNames::Sorter::Serve(Schedule& schedule, Entry* entries) {
  for (;;) {
    const Schedule::Work work = schedule.Next();
    switch (work.kind) {
      case Schedule::Kind::kDone: return;
      case Schedule::Kind::kSplit: Split(schedule, entries, work.task); break;
      case Schedule::Kind::kSort:
        SortRun(entries + work.task.start, work.task.count, work.task.byte);
        break;
      case Schedule::Kind::kRuns:
        for (size_t u = work.first; u < work.end; ++u) {
          const Run& run = schedule.run(u);
          if (run.count > 1 && run.count <= schedule.split_above())
            SortRun(entries + run.start, run.count, run.byte);
        }
        break;
    }
  }
}

// Moves the names of `task` into their runs by the first byte in which they
// do not all agree, in place, and shares the runs out as pieces.
void SortedNames::Sorter::Split(Schedule& schedule, Entry* entries, const Task& task) {
  Entry* const data = entries + task.start;
  const size_t n = task.count;
  const size_t byte = FirstDisagreement(data, n, task.byte);
  if (byte >= kNameBytes) {
    EqualNames(data, n);
    schedule.SplitDone();
    return;
  }
  size_t count[256];
  MoveInPlace(data, n, byte, count);
  Task pieces[256];
  size_t k = 0;
  uint32_t start = task.start;
  for (int b = 0; b < 256; ++b) {
    if (count[b] > 1) pieces[k++] = {start, static_cast<uint32_t>(count[b]), uint32_t(byte + 1)};
    start += static_cast<uint32_t>(count[b]);
  }
  const size_t shared = schedule.Share(pieces, k);
  schedule.SplitDone();
  for (size_t i = shared; i < k; ++i)
    SortRun(entries + pieces[i].start, pieces[i].count, pieces[i].byte);
}

size_t SortedNames::Sorter::Divide(Entry* entries, const Run& run, size_t needed, Run* pieces) {
  Entry* const data = entries + run.start;
  const size_t n = run.count;
  const size_t byte = FirstDisagreement(data, n, run.byte);
  if (byte >= kNameBytes) {
    EqualNames(data, n);
    pieces[0] = {run.start, run.count, static_cast<uint32_t>(kNameBytes)};
    return 1;
  }
  size_t count[256] = {};
  for (size_t i = 0; i < n; ++i) ++count[data[i].name[byte]];
  size_t front = 0, last = 0;
  for (; last < 256; ++last) {
    front += count[last];
    if (front >= std::max<size_t>(needed, 1)) break;
  }
  if (front < n) {
    // Those names to the front, in one pass: the rest is a piece as the
    // run was, but smaller.
    size_t to = 0;
    for (size_t i = 0; to < front; ++i) {
      if (data[i].name[byte] > last) continue;
      if (i != to) std::swap(data[i], data[to]);
      ++to;
    }
    pieces[0] = {run.start, static_cast<uint32_t>(front), static_cast<uint32_t>(byte)};
    pieces[1] = {static_cast<uint32_t>(run.start + front), static_cast<uint32_t>(n - front),
                 static_cast<uint32_t>(byte)};
    return 2;
  }
  MoveInPlace(data, n, byte, count);
  size_t k = 0;
  uint32_t start = run.start;
  for (int b = 0; b < 256; ++b) {
    if (count[b] > 0)
      pieces[k++] = {start, static_cast<uint32_t>(count[b]), static_cast<uint32_t>(byte + 1)};
    start += static_cast<uint32_t>(count[b]);
  }
  return k;
}

// Whether `a` goes before `b`, names that agree before `byte`.
bool SortedNames::Sorter::Before(const Entry& a, const Entry& b, size_t byte) {
  for (;; byte += 8) {
    const size_t at = std::min(byte, kNameBytes - 8);
    const uint64_t x = BigEndianWord(a.name + at), y = BigEndianWord(b.name + at);
    if (x != y) return x < y;
    if (at + 8 >= kNameBytes) return IndexOf(a) < IndexOf(b);
  }
}

// The first byte from `byte` on in which the `n` names at `data` do not all
// agree, eight bytes at a time (the last eight of a name end at its
// length); kNameBytes when they are equal.
size_t SortedNames::Sorter::FirstDisagreement(const Entry* data, size_t n, size_t byte) {
  for (;;) {
    if (byte >= kNameBytes) return kNameBytes;
    const size_t at = std::min(byte, kNameBytes - 8);
    const uint64_t word0 = BigEndianWord(data[0].name + at);
    uint64_t differ = 0;
    for (size_t i = 1; i < n; ++i) differ |= BigEndianWord(data[i].name + at) ^ word0;
    if (differ != 0) return at + static_cast<size_t>(std::countl_zero(differ)) / 8;
    byte = at + 8;
  }
}

// Equal names, in file order: as they came, unless moved in place.
void SortedNames::Sorter::EqualNames(Entry* data, size_t n) {
  const auto by_index = [](const Entry& a, const Entry& b) { return IndexOf(a) < IndexOf(b); };
  if (!std::is_sorted(data, data + n, by_index)) std::sort(data, data + n, by_index);
}

// Sorts the `n` names at `data` that agree in their bytes before `byte`.
// `other` is room for as many names or null; the names end at `data` when
// `home`, else at `other`. Finds the first byte in which the names do not all
// agree and counts them by it; moves them into their runs by it, into
// `other` when there is room (the runs are then sorted from there, and
// `data` is their room), else in place (American flag sort); then sorts
// each run by the bytes after it.
void SortedNames::Sorter::SortFrom(Entry* data, Entry* other, bool home, size_t n, size_t byte) {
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
  byte = FirstDisagreement(data, n, byte);
  if (byte >= kNameBytes) {
    EqualNames(data, n);
    finish(data, n);
    return;
  }
  // Only the counts stay on the stack while the runs are sorted: at most
  // one frame a byte of the name.
  size_t count[256];
  size_t start = 0;
  if (other != nullptr && n > kInCache) {
    MoveApart(data, other, n, byte, count);
    for (int b = 0; b < 256; ++b) {
      if (count[b] > 0) SortFrom(other + start, data + start, !home, count[b], byte + 1);
      start += count[b];
    }
  } else {
    MoveInPlace(data, n, byte, count);
    for (int b = 0; b < 256; ++b) {
      if (count[b] > 0) {
        // Without room beside them (a run too large for the spare block,
        // and so every run above it), a run may use the spare block.
        Entry* room = other != nullptr ? other + start : count[b] <= capacity_ ? spare_ : nullptr;
        SortFrom(data + start, room, home, count[b], byte + 1);
      }
      start += count[b];
    }
  }
}

// Counts the `n` names at `data` by the byte at `byte` into `count` and
// moves them into their runs by it in `other`. Counted in two halves, so
// that the two can be moved side by side: two chains of moves instead of
// one.
[[gnu::noinline]] void SortedNames::Sorter::MoveApart(const Entry* data, Entry* other, size_t n,
                                                      size_t byte, size_t* count) {
  const size_t half = n / 2;
  size_t second[256] = {};
  std::fill_n(count, 256, 0);
  for (size_t i = 0; i < half; ++i) ++count[data[i].name[byte]];
  for (size_t i = half; i < n; ++i) ++second[data[i].name[byte]];
  size_t head[256], head2[256];
  size_t at = 0;
  for (int b = 0; b < 256; ++b) {
    head[b] = at;
    head2[b] = at + count[b];
    count[b] += second[b];
    at += count[b];
  }
  for (size_t i = 0, j = half; i < half; ++i, ++j) {
    other[head[data[i].name[byte]]++] = data[i];
    other[head2[data[j].name[byte]]++] = data[j];
  }
  if (n % 2 != 0) other[head2[data[n - 1].name[byte]]++] = data[n - 1];
}

// Counts the `n` names at `data` by the byte at `byte` into `count` and
// moves each into its run by it in place (American flag sort).
[[gnu::noinline]] void SortedNames::Sorter::MoveInPlace(Entry* data, size_t n, size_t byte,
                                                        size_t* count) {
  std::fill_n(count, 256, 0);
  for (size_t i = 0; i < n; ++i) ++count[data[i].name[byte]];
  size_t head[256], end[256];
  size_t at = 0;
  for (int b = 0; b < 256; ++b) {
    head[b] = at;
    at += count[b];
    end[b] = at;
  }
  for (int b = 0; b < 256; ++b) {
    while (head[b] < end[b]) {
      Entry moving = data[head[b]];
      int digit = moving.name[byte];
      while (digit != b) {
        std::swap(moving, data[head[digit]++]);
        digit = moving.name[byte];
      }
      data[head[b]++] = moving;
    }
  }
}

}  // namespace vimo
