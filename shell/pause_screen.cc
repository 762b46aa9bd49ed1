#include "shell/pause_screen.h"

namespace vimo {

void PauseScreen() {}

}  // namespace vimo
