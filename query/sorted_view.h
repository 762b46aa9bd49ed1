// The names of a card file in alphabetical order (menu 6).
#ifndef VIMO_QUERY_SORTED_VIEW_H_
#define VIMO_QUERY_SORTED_VIEW_H_

namespace vimo {

void SortedView();

}  // namespace vimo

#endif  // VIMO_QUERY_SORTED_VIEW_H_
