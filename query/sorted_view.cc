#include "query/sorted_view.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "cards/card_file.h"
#include "platform/console.h"
#include "platform/cp865.h"
#include "platform/memory.h"
#include "platform/run_error.h"
#include "records/card_record.h"
#include "shell/program_state.h"
#include "shell/screen_helpers.h"

namespace vimo {
namespace {

constexpr int kFirstRow = 6;
constexpr int kRowStep = 2;
constexpr int kPageEndRow = 22;  // eight names: rows 6 to 20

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

SortedNames LoadSortedNames() {
  RecordFile& file = State.CardFile;
  const int64_t start = file.RecordPosition();
  const int64_t count = file.RecordCount() - start;
  const uint64_t cards = count > 0 ? static_cast<uint64_t>(count) : 0;
  SortedNames names;
  // The whole room first, and only as much as the system can give without
  // making room elsewhere: a file too large is refused before it is read.
  if (SortedNames::BytesFor(cards) > AvailableMemory() || !names.Reserve(cards))
    RunError(kHeapOverflow, "plads til navnene i", file.name());
  // Two passes over the file, the cards counted, then added.
  for (const bool counting : {true, false}) {
    file.SeekRecord(start);
    const char* records = nullptr;
    for (uint64_t left = cards; left > 0;) {
      const size_t n = std::min<uint64_t>(file.PeekRecords(&records), left);
      if (n == 0) RunError(kDiskReadError, "læsning af", file.name());
      for (size_t i = 0; i < n; ++i) {
        if (counting) names.Count(records + i * kCardSize);
        else if (!names.Add(records + i * kCardSize))
          RunError(kDiskReadError, "læsning af", file.name());  // changed meanwhile
      }
      file.SkipRecords(n);
      left -= n;
    }
  }
  names.Sort();
  return names;
}

void SortedView() {
  const SortedNames names = LoadSortedNames();
  ClearWindow();
  ShowPageHeading();
  int row = kFirstRow;
  for (size_t k = 0; k < names.size(); ++k) {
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

}  // namespace vimo
