// The info window (I), the about window (O) and the sound switch (F4).
#ifndef VIMO_SHELL_INFO_WINDOWS_H_
#define VIMO_SHELL_INFO_WINDOWS_H_

namespace vimo {

void InfoWindow();
void AboutWindow();
void AskSound();

}  // namespace vimo

#endif  // VIMO_SHELL_INFO_WINDOWS_H_
