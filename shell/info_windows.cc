#include "shell/info_windows.h"

namespace vimo {

void InfoWindow() {}
void AboutWindow() {}
void AskSound() {}

}  // namespace vimo
