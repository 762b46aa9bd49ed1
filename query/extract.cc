#include "query/extract.h"

namespace vimo {

void ExtractMenu() {}

}  // namespace vimo
