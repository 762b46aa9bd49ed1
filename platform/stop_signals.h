// SIGINT, SIGTERM and SIGHUP as a request that a long command stop at its
// next step, instead of ending the program in the middle of its work.
//
// After HoldStopSignals the three are blocked, so that no call is cut short
// by one, except inside the waits of this file (and ReadStandardInput),
// where one that comes, or came before, ends the wait and is noted.
// StopRequested tells whether one came.
#ifndef VIMO_PLATFORM_STOP_SIGNALS_H_
#define VIMO_PLATFORM_STOP_SIGNALS_H_

#include <cstdint>

namespace vimo {

// False when the signals could not be set up.
bool HoldStopSignals();
bool StopRequested();

// Waits until `fd` has something to read, or its end, or a stop signal
// comes: false then.
bool WaitReadableUnlessStopped(int fd);
// Waits `ms` milliseconds unless a stop signal comes first: false then.
bool WaitMsUnlessStopped(int ms);
// Milliseconds on a clock that only goes forward.
int64_t MonotonicNowMs();

}  // namespace vimo

#endif  // VIMO_PLATFORM_STOP_SIGNALS_H_
