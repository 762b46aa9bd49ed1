// The names of a card file in alphabetical order (menu 6).
#ifndef VIMO_QUERY_SORTED_VIEW_H_
#define VIMO_QUERY_SORTED_VIEW_H_

namespace vimo {

// Reads every card of the open CardFile into CardBuffer, sorts them there
// by Name and shows the names eight to a page. Writes nothing to the file
// and leaves it open; CardBuffer holds the sorted cards afterwards.
void SortedView();

// The load and sort of SortedView, without the screen.
void LoadSortedCards();

}  // namespace vimo

#endif  // VIMO_QUERY_SORTED_VIEW_H_
