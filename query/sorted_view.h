// The names of a card file in alphabetical order (menu 6).
#ifndef VIMO_QUERY_SORTED_VIEW_H_
#define VIMO_QUERY_SORTED_VIEW_H_

#include "query/name_sort.h"

namespace vimo {

// Reads the names of every card of the open CardFile, sorts them by Name
// and shows them eight to a page. Holds the names and their order, not the
// cards, and gives that memory back when it returns. A file whose names do
// not fit the memory ends the run with run-time error 203 before anything
// is drawn. Writes nothing to the file and leaves it open.
void SortedView();

// The load and sort of SortedView, without the screen: the names of the
// whole cards from the position of CardFile on, in order.
SortedNames LoadSortedNames();

}  // namespace vimo

#endif  // VIMO_QUERY_SORTED_VIEW_H_
