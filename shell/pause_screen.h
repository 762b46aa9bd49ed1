// The screen saver (F1).
#ifndef VIMO_SHELL_PAUSE_SCREEN_H_
#define VIMO_SHELL_PAUSE_SCREEN_H_

namespace vimo {

void PauseScreen();

}  // namespace vimo

#endif  // VIMO_SHELL_PAUSE_SCREEN_H_
