// The terminal backend's class, shared by its files: terminal_backend.cc
// takes over and gives back the terminal and draws, terminal_event_pump.cc
// waits for keys, signals and a window large enough.
#ifndef VIMO_SHELL_TERMINAL_TERMINAL_H_
#define VIMO_SHELL_TERMINAL_TERMINAL_H_

#include <termios.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "shell/platform/screen.h"
#include "shell/terminal/key_decoder.h"
#include "shell/terminal/terminal_backend.h"
#include "shell/terminal/terminal_charset.h"
#include "shell/terminal/terminal_renderer.h"
#include "shell/terminal/terminal_setup.h"
#include "shell/terminal/terminal_signals.h"

namespace vimo {

int64_t MonotonicNowMs();

class Terminal final : public TerminalBackend {
 public:
  Terminal(int input_fd, int output_fd, TerminalSetup setup, TerminalCharset charset);
  ~Terminal() override;

  bool Start(std::string* error);

  void Present(const ScreenModel& screen) override;
  void WaitForKeys(int timeout_ms, std::deque<uint8_t>& keys) override;
  void Sleep(int ms) override;
  int64_t MonotonicMs() override { return MonotonicNowMs(); }
  LocalTime Now() override;
  void Bell() override;
  void StartTone(int hertz) override;
  void StopTone() override;

 private:
  enum Events { kWake = 1, kInput = 2, kHangUp = 4 };

  // The event pump (terminal_event_pump.cc).
  //
  // Handles input, escape delays, resizes and a too small window until
  // `deadline` (MonotonicMs; -1: none) or, with `until_keys`, until a key
  // has been decoded.
  void Pump(int64_t deadline, bool until_keys);
  int Poll(bool with_input, int64_t timeout_ms);
  void ReadInput();
  // Acts on the notes of the signal handlers; `pipe_ready` when poll saw
  // the wake pipe readable (otherwise the handlers' flag tells).
  void HandleWake(bool pipe_ready = false);
  void HoldWhileTooSmall();
  bool LargeEnough() const { return rows_ >= kScreenRows && columns_ >= kScreenColumns; }

  // The terminal itself (terminal_backend.cc).
  bool OpenWakePipe(std::string* error);
  void ReadSize();
  void ShowNotice();
  void ApplyRawMode();
  void Draw(const ScreenModel& screen);
  bool Write(std::string_view bytes);
  void Flush();

  const int input_fd_, output_fd_;
  int wake_read_ = -1, wake_write_ = -1;
  bool started_ = false;
  termios saved_{};
  TerminalSignals signals_;
  const TerminalCharset charset_;

  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  const std::string start_, restore_, bell_;
  std::string out_;
  ScreenModel last_screen_;
  bool has_screen_ = false;
  int rows_ = kScreenRows, columns_ = kScreenColumns;
  bool notice_shown_ = false;
  bool tone_on_ = false;
  int64_t last_input_ms_ = 0;
};

}  // namespace vimo

#endif  // VIMO_SHELL_TERMINAL_TERMINAL_H_
