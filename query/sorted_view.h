// The names of a card file in alphabetical order (menu 6).
#ifndef VIMO_QUERY_SORTED_VIEW_H_
#define VIMO_QUERY_SORTED_VIEW_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "os/workers.h"
#include "query/name_sort.h"
#include "records/record_file.h"

namespace vimo {

// Reads the names of every card of the open CardFile, sorts them by Name
// and shows them eight to a page. Holds the names and their order, not the
// cards, and gives that memory back when it returns. A file whose names do
// not fit the memory ends the run with run-time error 203 before anything
// is drawn. Writes nothing to the file and leaves it open. The names are
// sorted as their pages come (ShowSortedNames of a NameLoad): the first
// page waits for the reading and the runs of its own names only.
void SortedView();

// The load and sort of SortedView, without the screen: the names of the
// whole cards of `file` from its position on, in order. Read and sorted in
// `parts` parts at once, each on a thread of its own; 0 for as many as the
// file's size and the processors the program may use make worth while. The
// order is the same for any number.
SortedNames LoadSortedNames(RecordFile& file, size_t parts = 0);

// The pages of SortedView, of names loaded and sorted.
void ShowSortedNames(const SortedNames& names);

// LoadSortedNames step by step, each step a pass over the file or over the
// names, so that each can be timed alone.
class NameLoad {
 public:
  // Takes the room for the names of `file` from its position on (or ends
  // the run with run-time error 203) and starts the threads.
  explicit NameLoad(RecordFile& file, size_t parts = 0);
  // Samples the names, counts them by their runs, and makes their room
  // resident.
  void CountNames();
  // Puts the names into their runs.
  void PlaceNames();
  void SortNames();
  // Puts the first `k` names in order (SortedNames::SortThrough).
  void SortThrough(size_t k, size_t batch = SortedNames::kSortBatch);
  SortedNames& names() { return names_; }

 private:
  void SampleNames();
  void Pass(const RecordFile::TakeRecords& take);

  RecordFile& file_;
  SortedNames names_;
  int64_t start_ = 0;
  uint64_t cards_ = 0;
  size_t parts_ = 1;
  std::unique_ptr<Workers> workers_;
};

// The pages of SortedView, of names counted and placed by `load`, each page
// sorted through before it is shown, `batch` names at least at a time
// (SortedNames::SortThrough). The threads of `load` stay for the pages.
void ShowSortedNames(NameLoad& load, size_t batch = SortedNames::kSortBatch);

}  // namespace vimo

#endif  // VIMO_QUERY_SORTED_VIEW_H_
