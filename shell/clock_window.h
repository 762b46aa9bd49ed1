// The clock and date window (F2).
#ifndef VIMO_SHELL_CLOCK_WINDOW_H_
#define VIMO_SHELL_CLOCK_WINDOW_H_

namespace vimo {

void ClockWindow();

}  // namespace vimo

#endif  // VIMO_SHELL_CLOCK_WINDOW_H_
