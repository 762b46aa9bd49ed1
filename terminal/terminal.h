// The real console: the user's terminal, taken over in raw mode and drawn
// on through its terminfo strings. terminal.cc takes over and gives back the
// terminal and draws; terminal_event_pump.cc waits for keys, signals and a
// window large enough.
#ifndef VIMO_TERMINAL_TERMINAL_H_
#define VIMO_TERMINAL_TERMINAL_H_

#include <termios.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/screen.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_charset.h"
#include "terminal/terminal_renderer.h"
#include "terminal/terminal_setup.h"
#include "terminal/terminal_signals.h"

namespace vimo {

int64_t MonotonicNowMs();

// How long the terminal may pause inside an escape sequence.
inline constexpr int kEscapeDelayMs = 25;
// How long a window smaller than the screen is given to grow when asked.
inline constexpr int kGrowWaitMs = 500;

// The window-size request: CSI 8 ; rows ; columns t.
std::string WindowSizeRequest(int rows, int columns);

class Terminal final : public Backend {
 public:
  // Takes over the terminal on standard input and output, in the locale's
  // character set. A window smaller than 80x25 is asked once to grow (see
  // AskToGrow). Returns null, with `error` set to a one-line Danish
  // reason, when they are not a terminal or the terminal type is unknown.
  static std::unique_ptr<Terminal> Open(std::string* error);
  // The same with input from `input_fd`, output to `output_fd`, the terminal
  // type `term` (null: $TERM) and the character set `charset`, for the
  // tests that run it over a pseudo-terminal. Only one terminal may be open
  // at a time: it owns the process's signal handlers.
  static std::unique_ptr<Terminal> Open(int input_fd, int output_fd, const char* term,
                                        std::string* error,
                                        const TerminalCharset& charset = TerminalCharset());

  Terminal(int input_fd, int output_fd, TerminalSetup setup, TerminalCharset charset);
  // Gives the terminal back as it was, cursor shown; what the program drew
  // stays on the screen.
  ~Terminal() override;

  void Present(const ScreenModel& screen) override;
  void WaitForKeys(int timeout_ms, std::deque<KeyByte>& keys) override;
  void Sleep(int ms) override;
  int64_t MonotonicMs() override { return MonotonicNowMs(); }
  LocalTime Now() override;
  void Bell() override;
  void StartTone(int hertz) override;
  void StopTone() override;

 private:
  bool Start(std::string* error);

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
  struct Notes {
    bool resized = false, continued = false;
  };
  Notes TakeNotes();
  // Asks the window to grow to at least 80x25, keeping a larger side, and
  // waits up to kGrowWaitMs for a size that large; keys typed meanwhile wait.
  void AskToGrow();
  // A window that grew for the program keeps the size it has now at the end.
  void KeepSize();
  void HoldWhileTooSmall();
  bool LargeEnough() const { return rows_ >= kScreenRows && columns_ >= kScreenColumns; }

  // The terminal itself (terminal.cc).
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
  // The window grew when asked at the start: its size before is given back
  // at every way out and at a suspend, and the growth asked for again at
  // the resume.
  bool grown_ = false;
  bool notice_shown_ = false;
  bool tone_on_ = false;
  int64_t last_input_ms_ = 0;
};

}  // namespace vimo

#endif  // VIMO_TERMINAL_TERMINAL_H_
