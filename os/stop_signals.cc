/*
 * Notes the stop signals in one flag and runs the waits through ppoll, which alone lets the held
 * signals in. Until HoldStopSignals has succeeded, waits keep the mask in force and StopRequested
 * looks only at the flag.
 */
#include "os/stop_signals.h"

#include <poll.h>
#include <signal.h>
#include <time.h>

#include <cerrno>

namespace vimo {
namespace {

// Set by the handler and never cleared, so after one stop each later wait returns false at once.
volatile sig_atomic_t g_stop_requested = 0;
bool g_holding = false;
sigset_t g_while_waiting;  // the mask inside a wait: the stop signals let through

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void NoteStop(int) { g_stop_requested = 1; }

// ppoll with the stop signals let through; false when one came.
bool Wait(pollfd* fds, nfds_t n, const timespec* timeout) {
  if (g_stop_requested) return false;
  for (;;) {
    // ppoll swaps the mask and waits in one step: a signal that comes after the check above stays
    // pending and still interrupts the wait.
    const int r = ::ppoll(fds, n, timeout, g_holding ? &g_while_waiting : nullptr);
    if (g_stop_requested) return false;
    // Errors other than EINTR count as ready, which leaves the caller's read to report them.
    if (r >= 0 || errno != EINTR) return true;
  }
}

}  // namespace

bool HoldStopSignals() {
  sigset_t blocked, before;
  sigemptyset(&blocked);
  for (const int s : kStopSignals) sigaddset(&blocked, s);
  if (::sigprocmask(SIG_BLOCK, &blocked, &before) != 0) return false;
  g_while_waiting = before;
  // Taken out even if they were blocked before the call, or no wait would let them in.
  for (const int s : kStopSignals) sigdelset(&g_while_waiting, s);
  struct sigaction action = {};
  action.sa_handler = NoteStop;
  sigemptyset(&action.sa_mask);
  for (const int s : kStopSignals)
    if (::sigaction(s, &action, nullptr) != 0) return false;
  g_holding = true;
  return true;
}

bool StopRequested() {
  if (!g_stop_requested && g_holding) {
    // A signal held back since the last wait is taken now.
    const timespec now = {0, 0};
    // A zero timeout only opens the mask for a moment, so a pending signal reaches NoteStop.
    Wait(nullptr, 0, &now);
  }
  return g_stop_requested != 0;
}

bool WaitReadableUnlessStopped(int fd) {
  pollfd poll_fd = {fd, POLLIN, 0};
  return Wait(&poll_fd, 1, nullptr);
}

bool WaitMsUnlessStopped(int ms) {
  const int64_t end = MonotonicNowMs() + ms;
  for (int64_t left = ms; left > 0; left = end - MonotonicNowMs()) {
    // 1500 ms becomes 1 s and 500000000 ns.
    const timespec timeout = {static_cast<time_t>(left / 1000),
                              static_cast<long>(left % 1000) * 1000000};
    if (!Wait(nullptr, 0, &timeout)) return false;
  }
  return !g_stop_requested;
}

namespace {

class StopAwareClock : public WaitClock {
 public:
  int64_t NowMs() override {
    // After a stop each call lies 2^40 ms (about 34 years) past the one before, so even a deadline
    // reckoned from a leaped time has passed at the next call.
    return StopRequested() ? (int64_t{1} << 60) + (++leaps_ << 40) : MonotonicNowMs();
  }
  // Only a plain wait: the locks are tried between the waits.
  int Poll(pollfd*, size_t, int timeout_ms) override {
    WaitMsUnlessStopped(timeout_ms);
    return 0;
  }

 private:
  int64_t leaps_ = 0;
};

}  // namespace

WaitClock& StopAwareWaitClock() {
  static StopAwareClock clock;
  return clock;
}

int64_t MonotonicNowMs() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace vimo
