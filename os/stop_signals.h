// SIGINT, SIGTERM and SIGHUP as a request that a long command stop at its
// next step, instead of ending the program in the middle of its work.
//
// After HoldStopSignals the three are blocked, so that no call is cut short
// by one, except inside the waits of this file (standard input's reads wait
// in WaitReadableUnlessStopped, os/posix_stream.cc), where one that comes,
// or came before, ends the wait and is noted.
// StopRequested tells whether one came.
#ifndef VIMO_OS_STOP_SIGNALS_H_
#define VIMO_OS_STOP_SIGNALS_H_

#include <cstdint>

#include "os/wait_clock.h"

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

// The clock for LockWithin in a program that holds the stop signals: its
// waits end at a stop signal, after which its time leaps past any
// deadline, so the wait for the lock ends at once (the caller then finds
// StopRequested). Its Poll is a wait only: it looks at no descriptors.
WaitClock& StopAwareWaitClock();

}  // namespace vimo

#endif  // VIMO_OS_STOP_SIGNALS_H_
