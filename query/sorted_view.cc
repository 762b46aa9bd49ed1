#include "query/sorted_view.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "cards/card_file.h"
#include "console/console.h"
#include "os/cp865.h"
#include "os/memory.h"
#include "os/run_error.h"
#include "os/workers.h"
#include "records/card_record.h"
#include "state/program_state.h"
#include "state/screen_helpers.h"

namespace vimo {
namespace {

constexpr int kFirstRow = 6;
constexpr int kRowStep = 2;
constexpr int kPageEndRow = 22;  // eight names: rows 6 to 20
constexpr size_t kPageNames = (kPageEndRow - kFirstRow) / kRowStep;

// Cards a part at least: for fewer, starting a thread and its tables cost
// more than the thread saves.
constexpr uint64_t kCardsPerPart = 65536;

size_t PartsFor(uint64_t cards) {
  return static_cast<size_t>(std::clamp<uint64_t>(cards / kCardsPerPart, 1, UsableProcessors()));
}

void ShowPageHeading() {
  WriteAt(2, 2, "SORTERE PÅ NAVNE/NR"_cp);
  MoveCursor(1, 3);
  DrawRule();
}

void NextPage() {
  MoveCursor(1, 22);
  DrawRule();
  WriteAt(4, 24, "Videre...tryk på en tast"_cp);
  GetKey();
  ClearWindow();
  ShowPageHeading();
}

void ShowEnd() {
  WriteAt(55, 2, "* Slut på fil * "_cp);
  MoveCursor(1, 22);
  DrawRule();
  MoveCursor(2, 23);
  ClearToRowEnd();
  PressAnyKey();
}

}  // namespace

NameLoad::NameLoad(RecordFile& file, size_t parts) : file_(file) {
  start_ = file.RecordPosition();
  const int64_t count = file.RecordCount() - start_;
  cards_ = count > 0 ? static_cast<uint64_t>(count) : 0;
  parts_ = parts > 0 ? parts : PartsFor(cards_);
  // The whole room first, and only as much as the system can give without
  // making room elsewhere: a file too large is refused before it is read.
  if (SortedNames::BytesFor(cards_, parts_) > AvailableMemory() || !names_.Reserve(cards_, parts_))
    RunError(kHeapOverflow, "plads til navnene i", file.name());
  workers_ = std::make_unique<Workers>(parts_);
}

void NameLoad::Pass(const RecordFile::TakeRecords& take) {
  file_.SeekRecord(start_);
  if (const DiskError error = file_.ReadInParallel(*workers_, parts_, cards_, take))
    RunError(error, "læsning af", file_.name());
}

void NameLoad::SampleNames() {
  // A few hundred cards from each of eight places in the file, on this
  // thread; a small file needs none.
  constexpr uint64_t kPlaces = 8, kCardsAPlace = 256;
  if (cards_ < 4 * kPlaces * kCardsAPlace) return;
  std::vector<char> sample(kPlaces * kCardsAPlace * kCardSize);
  for (uint64_t p = 0; p < kPlaces; ++p) {
    file_.SeekRecord(start_ + static_cast<int64_t>(cards_ * p / kPlaces));
    for (uint64_t i = 0; i < kCardsAPlace; ++i)
      file_.ReadRecord(&sample[(p * kCardsAPlace + i) * kCardSize]);
  }
  names_.LearnFrom(sample.data(), kPlaces * kCardsAPlace);
}

void NameLoad::CountNames() {
  SampleNames();
  Pass([&](size_t part, uint64_t first, const char* cards, size_t n) {
    names_.Count(part, first, cards, n);
  });
}

void NameLoad::PlaceNames() {
  names_.Plan(*workers_);
  Pass([&](size_t part, uint64_t first, const char* cards, size_t n) {
    names_.Add(part, first, cards, n);
  });
  if (!names_.Complete())
    RunError(kDiskReadError, "læsning af", file_.name());  // changed meanwhile
}

void NameLoad::SortNames() { names_.Sort(*workers_); }

void NameLoad::SortThrough(size_t k, size_t batch) { names_.SortThrough(k, *workers_, batch); }

SortedNames LoadSortedNames(RecordFile& file, size_t parts) {
  NameLoad load(file, parts);
  load.CountNames();
  load.PlaceNames();
  load.SortNames();
  return std::move(load.names());
}

namespace {

// The pages of names loaded; `sort_through(k)`, when given, puts the first
// k in order before they are shown.
void ShowPages(const SortedNames& names, const std::function<void(size_t)>& sort_through) {
  if (sort_through) sort_through(kPageNames);
  ClearWindow();
  ShowPageHeading();
  int row = kFirstRow;
  for (size_t k = 0; k < names.size(); ++k) {
    if (sort_through && k % kPageNames == 0) sort_through(k + kPageNames);
    MoveCursor(6, row);
    WriteGlyphs(names.Name(k));
    row += kRowStep;
    if (row >= kPageEndRow) {
      NextPage();
      row = kFirstRow;
    }
  }
  ShowEnd();
}

}  // namespace

void ShowSortedNames(NameLoad& load, size_t batch) {
  ShowPages(load.names(), [&](size_t k) { load.SortThrough(k, batch); });
}

void SortedView() {
  NameLoad load(State.CardFile);
  load.CountNames();
  load.PlaceNames();
  ShowSortedNames(load);
}

void ShowSortedNames(const SortedNames& names) { ShowPages(names, nullptr); }

}  // namespace vimo
