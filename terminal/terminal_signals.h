// The process's signal handlers while the terminal is taken over: SIGINT,
// SIGTERM and SIGHUP give the terminal back, remove the program's temporary
// files and end the program, SIGTSTP gives it back and stops, SIGWINCH and
// SIGCONT leave a note in the wake pipe, and SIGPIPE and SIGXFSZ are ignored
// so that a print command that stops reading, or a write past a file-size
// limit, fails its write instead of ending the program.
//
// Install and Restore are one mirrored pair: Restore puts back exactly what
// Install replaced. Only one set is installed at a time.
#ifndef VIMO_TERMINAL_TERMINAL_SIGNALS_H_
#define VIMO_TERMINAL_TERMINAL_SIGNALS_H_

#include <signal.h>
#include <termios.h>

#include <string>
#include <string_view>

namespace vimo {

class TerminalSignals {
 public:
  // What a handler writes and sets back when the program is ended or
  // stopped: `before_drawing` until the first picture, `after_drawing`
  // after it, then the terminal modes `saved`.
  struct Restoring {
    int input_fd = -1, output_fd = -1;
    int wake_fd = -1;  // the write end of the wake pipe
    termios saved{};
    std::string before_drawing, after_drawing;
  };

  static constexpr int kHandledCount = 8;  // the signals above

  TerminalSignals() = default;
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;
  ~TerminalSignals() { Restore(); }

  // True while some TerminalSignals has its handlers installed.
  static bool InUse();

  // Prepares what the handlers need, then installs them. False, with a
  // one-line Danish reason in `error` and nothing installed, when the
  // restore bytes do not fit.
  bool Install(const Restoring& restoring, std::string* error);
  // The handlers that were there before Install; nothing when not installed.
  void Restore();

  // What the handlers must know of the terminal's state.
  void SetDrawn();
  void SetToneOn(bool on);
  // The window-size request that gives the window its old size back at
  // every way out and at a suspend, after the rest of the restoring; empty
  // for none. A request is a few dozen bytes at most.
  void SetSizeBack(std::string_view request);
  // The bytes that give the terminal back now (see Restoring), the size
  // back among them.
  std::string RestoreBytes() const;

  // Whether a handler left a note in the wake pipe since the last call.
  static bool TakeWoken();

 private:
  struct sigaction replaced_[kHandledCount] = {};
  bool installed_ = false;
};

}  // namespace vimo

#endif  // VIMO_TERMINAL_TERMINAL_SIGNALS_H_
