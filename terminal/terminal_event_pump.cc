// The terminal's event pump: keys from the terminal in raw mode through
// KeyDecoder, the notes of the signal handlers from the wake pipe, and the
// hold while the window is too small.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "os/run_error.h"
#include "terminal/terminal.h"

namespace vimo {

void Terminal::WaitForKeys(int timeout_ms, std::deque<KeyByte>& keys) {
  Pump(timeout_ms < 0 ? -1 : MonotonicMs() + timeout_ms, /*until_keys=*/true);
  decoder_.TakeKeys(keys);
}

void Terminal::Sleep(int ms) {
  // Keys typed meanwhile are decoded (so that their timing counts) and kept.
  Pump(MonotonicMs() + std::max(ms, 0), /*until_keys=*/false);
}

void Terminal::Pump(int64_t deadline, bool until_keys) {
  bool input = true;  // at first, whatever arrived since the last call
  for (;;) {
    HoldWhileTooSmall();
    if (input) ReadInput();
    const int64_t now = MonotonicMs();
    if (decoder_.Pending() && now - last_input_ms_ >= kEscapeDelayMs) decoder_.Timeout();
    if (until_keys && decoder_.HasKeys()) return;
    if (deadline >= 0 && now >= deadline) return;
    int64_t wait = deadline < 0 ? -1 : deadline - now;
    if (decoder_.Pending()) {
      const int64_t escape = last_input_ms_ + kEscapeDelayMs - now;
      wait = wait < 0 ? escape : std::min(wait, escape);
    }
    const int events = Poll(/*with_input=*/true, wait);
    if (events & kHangUp) {
      ReadInput();
      RunError(kDeviceReadFault, "terminalen er lukket");
    }
    input = events & kInput;
    if (events & kWake) HandleWake(/*pipe_ready=*/true);
  }
}

int Terminal::Poll(bool with_input, int64_t timeout_ms) {
  pollfd fds[2] = {{wake_read_, POLLIN, 0}, {input_fd_, POLLIN, 0}};
  const int timeout =
      timeout_ms < 0 ? -1 : static_cast<int>(std::min<int64_t>(timeout_ms, 1 << 30));
  if (poll(fds, with_input ? 2 : 1, timeout) <= 0) return 0;  // timeout, or a signal
  int events = 0;
  if (fds[0].revents) events |= kWake;
  if (with_input && (fds[1].revents & POLLIN)) events |= kInput;
  if (with_input && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))) events |= kHangUp;
  return events;
}

void Terminal::ReadInput() {
  uint8_t buffer[256];
  for (;;) {
    const ssize_t n = read(input_fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) decoder_.Feed(buffer[i]);
    last_input_ms_ = MonotonicMs();
  }
}

Terminal::Notes Terminal::TakeNotes() {
  Notes notes;
  char bytes[64];
  for (ssize_t n; (n = read(wake_read_, bytes, sizeof bytes)) > 0;)
    for (ssize_t i = 0; i < n; ++i) (bytes[i] == 'c' ? notes.continued : notes.resized) = true;
  return notes;
}

void Terminal::HandleWake(bool pipe_ready) {
  const bool woken = TerminalSignals::TakeWoken();
  if (!pipe_ready && !woken) return;
  const Notes notes = TakeNotes();
  if (!notes.resized && !notes.continued) return;
  const int old_rows = rows_, old_columns = columns_;
  if (notes.continued) {
    // Back from a stop: the shell may have reset the terminal meanwhile, and
    // a window that grew for the program was given its old size.
    ApplyRawMode();
    out_ += start_;
    if (grown_) AskToGrow();
  }
  ReadSize();
  if (!notes.continued) {
    if (rows_ == old_rows && columns_ == old_columns) return;
    KeepSize();  // the user's own size
  }
  if (!LargeEnough()) {
    ShowNotice();
    return;
  }
  // Any change of size redraws everything: terminals differ in what they
  // keep of the picture when the window changes.
  notice_shown_ = false;
  renderer_.Invalidate();
  if (has_screen_) Draw(last_screen_);
  else Flush();
}

void Terminal::AskToGrow() {
  out_ += WindowSizeRequest(std::max(rows_, kScreenRows), std::max(columns_, kScreenColumns));
  Flush();
  const int64_t deadline = MonotonicMs() + kGrowWaitMs;
  for (;;) {
    ReadSize();
    const int64_t now = MonotonicMs();
    if (LargeEnough() || now >= deadline) return;
    if ((Poll(/*with_input=*/false, deadline - now) & kWake) && TakeNotes().continued) {
      ApplyRawMode();  // stopped and resumed while waiting
      out_ += start_;
      Flush();
    }
  }
}

void Terminal::KeepSize() {
  if (!grown_) return;
  grown_ = false;
  signals_.SetSizeBack("");
}

void Terminal::HoldWhileTooSmall() {
  HandleWake();
  while (!LargeEnough()) {
    if (!notice_shown_) ShowNotice();
    const int events = Poll(/*with_input=*/true, -1);
    if (events & kInput) {
      // Keys typed at the notice are dropped: the user could not see what
      // they would have done.
      uint8_t buffer[256];
      while (read(input_fd_, buffer, sizeof buffer) > 0) {
      }
    }
    if (events & kHangUp) RunError(kDeviceReadFault, "terminalen er lukket");
    if (events & kWake) HandleWake(/*pipe_ready=*/true);
  }
}

}  // namespace vimo
