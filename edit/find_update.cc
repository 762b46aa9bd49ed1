#include "edit/find_update.h"

namespace vimo {

void FindAndUpdate() {}

}  // namespace vimo
