#include "listing/output_choice.h"

namespace vimo {

void ChooseOutput() {}

}  // namespace vimo
