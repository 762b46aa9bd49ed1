#include "shell/clock_window.h"

namespace vimo {

void ClockWindow() {}

}  // namespace vimo
