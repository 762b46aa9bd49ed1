// Extracting the cards that match a field or a number interval (menu 7).
#ifndef VIMO_QUERY_EXTRACT_H_
#define VIMO_QUERY_EXTRACT_H_

#include "records/counted_string.h"

namespace vimo {

// The menu of the three criteria. Each choice asks for a card file, opens
// it, asks for the criterion, lists the matching cards and closes the file;
// 4 or Escape returns to the main menu. No card file is written.
void ExtractMenu();

// "UDTAG DELMÆNGDE AF KARTOTEK" at (2, 2).
void ShowExtractTitle();
// The title and the rules on rows 3 and 22.
void ShowExtractFrame();

// The listings, twelve cards a page. Each reads the open CardFile card by
// card from its position to its end and leaves it open.
// The cards whose Field3 is exactly `search`.
void ExtractByField3(CountedString<30> search);
// The cards whose Field2 is exactly `search`.
void ExtractByField2(CountedString<30> search);
// The cards with low <= Number <= high.
void ExtractByNumber(double low, double high);

}  // namespace vimo

#endif  // VIMO_QUERY_EXTRACT_H_
