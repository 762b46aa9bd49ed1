// Extracting the cards that match a field or a number interval (menu 7).
#ifndef VIMO_QUERY_EXTRACT_H_
#define VIMO_QUERY_EXTRACT_H_

namespace vimo {

void ExtractMenu();

}  // namespace vimo

#endif  // VIMO_QUERY_EXTRACT_H_
