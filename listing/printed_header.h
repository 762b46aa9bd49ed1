// The label line of the printed listing, which the column heads of a
// listing print before they draw the labels on the screen.
#ifndef VIMO_LISTING_PRINTED_HEADER_H_
#define VIMO_LISTING_PRINTED_HEADER_H_

#include "records/design_record.h"

namespace vimo {

// With OutputTarget the printer ('p' while printing, or 'P'), prints a blank
// and a line end (which end the line the listing left open with a blank),
// then the Name label at its own length, the other three right-aligned in
// 28, 25 and 18 characters, a blank and a line end. Returns whether it
// printed. A printer failure ends the run.
bool PrintListHeader(const DesignRecord& labels);

}  // namespace vimo

#endif  // VIMO_LISTING_PRINTED_HEADER_H_
