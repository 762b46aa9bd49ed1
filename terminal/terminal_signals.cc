#include "terminal/terminal_signals.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>

#include "os/posix_disk.h"

namespace vimo {
namespace {

// What the signal handlers need, prepared before they are installed.
struct RestoreBuffer {
  char bytes[512];
  size_t length = 0;
};

// The flags are lock-free atomics rather than volatile sig_atomic_t: the same
// in a handler on the thread it interrupts, and sound too where a handler
// runs on another thread than the one that reads them (as in the tests).
using SignalFlag = std::atomic<int>;
static_assert(SignalFlag::is_always_lock_free);

struct SignalContext {
  SignalFlag active = 0;
  SignalFlag drawn = 0;  // after_drawing applies rather than before_drawing
  SignalFlag tone_on = 0;
  SignalFlag woken = 0;          // a note is waiting in the wake pipe
  SignalFlag size_back_set = 0;  // size_back holds a request
  int input_fd = -1, output_fd = -1, wake_fd = -1;
  termios saved{};
  RestoreBuffer before_drawing, after_drawing, size_back;
};

SignalContext g_signal;

const RestoreBuffer& CurrentRestore() {
  return g_signal.drawn ? g_signal.after_drawing : g_signal.before_drawing;
}

// Only async-signal-safe calls: silence the speaker, one write, tcsetattr.
void RestoreFromSignal() {
  if (!g_signal.active) return;
  if (g_signal.tone_on) ioctl(g_signal.output_fd, KIOCSOUND, 0);
  const RestoreBuffer& r = CurrentRestore();
  [[maybe_unused]] ssize_t written = write(g_signal.output_fd, r.bytes, r.length);
  if (g_signal.size_back_set)
    written = write(g_signal.output_fd, g_signal.size_back.bytes, g_signal.size_back.length);
  tcsetattr(g_signal.input_fd, TCSANOW, &g_signal.saved);
}

void OnFatalSignal(int signal_number) {
  RestoreFromSignal();
  PosixDisk::RemoveTemporariesAtSignal();
  // SA_RESETHAND put back the default action: the signal raised again ends
  // the process as soon as this handler returns.
  raise(signal_number);
}

void OnStopSignal(int) {
  const int saved_errno = errno;
  RestoreFromSignal();
  raise(SIGSTOP);  // SIGCONT brings the program back and redraws
  errno = saved_errno;
}

void OnWakeSignal(int signal_number) {
  const int saved_errno = errno;
  const char note = signal_number == SIGCONT ? 'c' : 'w';
  [[maybe_unused]] const ssize_t written = write(g_signal.wake_fd, &note, 1);
  g_signal.woken = 1;  // after the write: a set flag means a note to read
  errno = saved_errno;
}

bool CopyRestore(const std::string& bytes, RestoreBuffer& to) {
  if (bytes.size() > sizeof(to.bytes)) return false;
  std::copy(bytes.begin(), bytes.end(), to.bytes);
  to.length = bytes.size();
  return true;
}

enum class Handling { kFatal, kStop, kWake, kIgnore };

struct Handled {
  int signal_number;
  Handling handling;
};

// clang-format off
constexpr Handled kHandled[] = {
    {SIGINT, Handling::kFatal}, {SIGTERM, Handling::kFatal}, {SIGHUP, Handling::kFatal},
    {SIGTSTP, Handling::kStop},
    {SIGWINCH, Handling::kWake}, {SIGCONT, Handling::kWake},
    {SIGPIPE, Handling::kIgnore},
    // Past a file-size limit a write fails (EFBIG) and is reported like a
    // full disk, instead of the signal ending the program without a word.
    {SIGXFSZ, Handling::kIgnore},
};
// clang-format on

// A fatal or stop handler runs with the fatal signals blocked, so that a
// second one cannot interrupt the restoring.
struct sigaction ActionFor(Handling handling) {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  if (handling == Handling::kFatal || handling == Handling::kStop)
    for (const Handled& h : kHandled)
      if (h.handling == Handling::kFatal) sigaddset(&action.sa_mask, h.signal_number);
  switch (handling) {
    case Handling::kFatal:
      action.sa_handler = OnFatalSignal;
      action.sa_flags = SA_RESETHAND;
      break;
    case Handling::kStop:
      action.sa_handler = OnStopSignal;
      action.sa_flags = SA_RESTART;
      break;
    case Handling::kWake:
      action.sa_handler = OnWakeSignal;
      action.sa_flags = SA_RESTART;
      break;
    case Handling::kIgnore: action.sa_handler = SIG_IGN; break;
  }
  return action;
}

}  // namespace

static_assert(std::size(kHandled) == TerminalSignals::kHandledCount);

bool TerminalSignals::InUse() { return g_signal.active; }

bool TerminalSignals::Install(const Restoring& restoring, std::string* error) {
  if (installed_) return true;
  g_signal.input_fd = restoring.input_fd;
  g_signal.output_fd = restoring.output_fd;
  g_signal.wake_fd = restoring.wake_fd;
  g_signal.saved = restoring.saved;
  g_signal.drawn = 0;
  g_signal.tone_on = 0;
  g_signal.size_back_set = 0;
  if (!CopyRestore(restoring.before_drawing, g_signal.before_drawing) ||
      !CopyRestore(restoring.after_drawing, g_signal.after_drawing)) {
    *error = "terminalens styrekoder er for lange";
    return false;
  }
  g_signal.active = 1;
  installed_ = true;
  for (size_t i = 0; i < std::size(kHandled); ++i) {
    const struct sigaction action = ActionFor(kHandled[i].handling);
    sigaction(kHandled[i].signal_number, &action, &replaced_[i]);
  }
  return true;
}

void TerminalSignals::Restore() {
  if (!installed_) return;
  g_signal.active = 0;
  for (size_t i = std::size(kHandled); i-- > 0;)
    sigaction(kHandled[i].signal_number, &replaced_[i], nullptr);
  installed_ = false;
}

void TerminalSignals::SetDrawn() { g_signal.drawn = 1; }

void TerminalSignals::SetToneOn(bool on) { g_signal.tone_on = on ? 1 : 0; }

void TerminalSignals::SetSizeBack(std::string_view request) {
  request = request.substr(0, sizeof(g_signal.size_back.bytes));
  // A handler that comes meanwhile sees either no request or a whole one.
  g_signal.size_back_set = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::copy(request.begin(), request.end(), g_signal.size_back.bytes);
  g_signal.size_back.length = request.size();
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_signal.size_back_set = request.empty() ? 0 : 1;
}

std::string TerminalSignals::RestoreBytes() const {
  const RestoreBuffer& r = CurrentRestore();
  std::string bytes(r.bytes, r.length);
  if (g_signal.size_back_set) bytes.append(g_signal.size_back.bytes, g_signal.size_back.length);
  return bytes;
}

bool TerminalSignals::TakeWoken() {
  if (!g_signal.woken) return false;
  g_signal.woken = 0;
  return true;
}

}  // namespace vimo
