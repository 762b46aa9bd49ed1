#include "query/sorted_view.h"

namespace vimo {

void SortedView() {}

}  // namespace vimo
