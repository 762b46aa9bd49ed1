// The order of the sorted view: cards by Name, compared as unsigned bytes
// with a name that begins another first; equal names keep their order.
#ifndef VIMO_QUERY_NAME_SORT_H_
#define VIMO_QUERY_NAME_SORT_H_

#include <vector>

#include "cards/card_record.h"

namespace vimo {

// Sorts the cards by Name, stably, in O(N log N).
void SortByName(std::vector<CardRecord>& cards);

}  // namespace vimo

#endif  // VIMO_QUERY_NAME_SORT_H_
