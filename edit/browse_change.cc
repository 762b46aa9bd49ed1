#include "edit/browse_change.h"

namespace vimo {

void BrowseAndChange() {}

}  // namespace vimo
