// The real console: keys from the terminal in raw mode through KeyDecoder,
// the screen drawn by TerminalRenderer with the terminal's terminfo strings.
//
// The program draws on the terminal's normal screen and does its own screen
// management instead of using curses': curses always switches to the
// alternate screen (smcup/rmcup cannot be suppressed through its public
// interface), and the picture would vanish when the program ends. Like a DOS
// program this one leaves its last picture on the screen, with the shell
// prompt below it. Of ncurses only the terminfo layer is used.
#include "shell/terminal/terminal_backend.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/platform/run_error.h"
#include "shell/terminal/key_decoder.h"
#include "shell/terminal/terminal_renderer.h"
#include "shell/terminal/terminal_session.h"
#include "shell/terminal/terminal_terminfo.h"

namespace vimo {
namespace {

constexpr int kPitClockHz = 1193180;  // the PC speaker's timer clock

// What the signal handlers need, prepared before they are installed.
struct RestoreBytes {
  char bytes[512];
  size_t length = 0;
};

struct SignalContext {
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t drawn = 0;  // after_drawing applies rather than before_drawing
  volatile sig_atomic_t tone_on = 0;
  volatile sig_atomic_t woken = 0;  // a note is waiting in the wake pipe
  int input_fd = -1, output_fd = -1, wake_fd = -1;
  termios saved{};
  RestoreBytes before_drawing, after_drawing;
};

SignalContext g_signal;

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls: silence the speaker, one write, tcsetattr.
void RestoreFromSignal() {
  if (!g_signal.active) return;
  if (g_signal.tone_on) ioctl(g_signal.output_fd, KIOCSOUND, 0);
  const RestoreBytes& r = g_signal.drawn ? g_signal.after_drawing : g_signal.before_drawing;
  [[maybe_unused]] const ssize_t written = write(g_signal.output_fd, r.bytes, r.length);
  tcsetattr(g_signal.input_fd, TCSANOW, &g_signal.saved);
}

void OnFatalSignal(int signal_number) {
  RestoreFromSignal();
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

bool CopyRestore(const std::string& bytes, RestoreBytes& to) {
  if (bytes.size() > sizeof(to.bytes)) return false;
  std::copy(bytes.begin(), bytes.end(), to.bytes);
  to.length = bytes.size();
  return true;
}

int64_t MonotonicNowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// `text` cut into lines of at most `width` characters at blanks.
std::vector<std::string> WrapWords(std::string_view text, int width) {
  auto length = [](std::string_view s) {
    return static_cast<int>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  };
  std::vector<std::string> lines(1);
  while (!text.empty()) {
    const size_t blank = text.find(' ');
    std::string_view word = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    if (!lines.back().empty() && length(lines.back()) + 1 + length(word) > width)
      lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
    while (length(lines.back()) > width) {  // a word longer than the line
      size_t cut = 0;
      for (int n = 0; n < width; ++n) {
        ++cut;
        while (cut < lines.back().size() && (lines.back()[cut] & 0xC0) == 0x80) ++cut;
      }
      std::string rest = lines.back().substr(cut);
      lines.back().resize(cut);
      lines.push_back(std::move(rest));
    }
  }
  return lines;
}

// Everything read from terminfo.
struct Setup {
  TerminalCodes codes;
  std::string start;    // automatic margins off
  std::string restore;  // normal attributes, margins back, cursor shown
  std::string bell;
  std::vector<std::pair<std::string, uint8_t>> keys;
};

std::optional<Setup> ReadSetup(const std::string& term_name, std::string* error) {
  using terminfo::String;
  const std::optional<std::string> cup = String("cup");
  if (!cup) {
    *error = "terminaltypen '" + term_name + "' kan ikke flytte markøren";
    return std::nullopt;
  }
  Setup s;
  auto moves = std::make_shared<std::vector<std::string>>();
  moves->reserve(kScreenRows * kScreenColumns);
  for (int row = 0; row < kScreenRows; ++row)
    for (int column = 0; column < kScreenColumns; ++column)
      moves->push_back(terminfo::Format(*cup, row, column));
  s.codes.move = [moves](int row, int column) { return (*moves)[row * kScreenColumns + column]; };
  s.codes.normal = String("sgr0").value_or("");
  s.codes.bold = String("bold").value_or("");
  if (const std::optional<std::string> clear = String("clear")) s.codes.clear = *clear;
  else s.codes.clear = s.codes.move(0, 0) + String("ed").value_or("");

  // setaf/setab take ANSI colour numbers, the older setf/setb DOS ones.
  const int colours = terminfo::Number("colors");
  std::function<std::string(int)> fg, bg;
  const std::optional<std::string> setaf = String("setaf"), setab = String("setab");
  const std::optional<std::string> setf = String("setf"), setb = String("setb");
  if (setaf && setab) {
    fg = [c = *setaf](int ansi) { return terminfo::Format(c, ansi); };
    bg = [c = *setab](int ansi) { return terminfo::Format(c, ansi); };
  } else if (setf && setb) {
    fg = [c = *setf](int ansi) { return terminfo::Format(c, DosToAnsiColour(ansi)); };
    bg = [c = *setb](int ansi) { return terminfo::Format(c, DosToAnsiColour(ansi)); };
  }
  s.codes.SetColours(colours, fg, bg);

  // The bottom right cell must not scroll the screen: automatic margins go
  // off where the terminal can do that; with delayed wrap (xenl) the cursor
  // waits at the margin and the next cursor move cancels the wrap.
  const std::optional<std::string> rmam = String("rmam"), smam = String("smam");
  s.codes.last_cell_safe = rmam || !terminfo::Flag("am") || terminfo::Flag("xenl");
  if (rmam) s.start = *rmam;
  s.restore = s.codes.normal + (rmam && smam ? *smam : "") + String("cnorm").value_or("");
  s.bell = String("bel").value_or("\a");

  static constexpr std::pair<const char*, uint8_t> kKeyCapabilities[] = {
      {"kf1", 59},   {"kf2", 60},   {"kf3", 61},   {"kf4", 62},   {"kf5", 63},   {"kf6", 64},
      {"kf7", 65},   {"kf8", 66},   {"kf9", 67},   {"kf10", 68},  {"kf11", 133}, {"kf12", 134},
      {"khome", 71}, {"kcuu1", 72}, {"kpp", 73},   {"kcub1", 75}, {"kcuf1", 77}, {"kend", 79},
      {"kcud1", 80}, {"knp", 81},   {"kich1", 82}, {"kdch1", 83}, {"kcbt", 15},
  };
  for (const auto& [name, scan] : kKeyCapabilities)
    if (const std::optional<std::string> key = String(name)) s.keys.emplace_back(*key, scan);
  return s;
}

class Terminal final : public TerminalBackend {
 public:
  Terminal(int input_fd, int output_fd, Setup setup)
      : input_fd_(input_fd),
        output_fd_(output_fd),
        renderer_(std::move(setup.codes)),
        start_(std::move(setup.start)),
        restore_(std::move(setup.restore)),
        bell_(std::move(setup.bell)) {
    for (const auto& [bytes, scan] : setup.keys) decoder_.AddSequence(bytes, scan);
  }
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
  struct sigaction old_fatal_[std::size(kFatalSignals)] = {};
  struct sigaction old_winch_ = {}, old_cont_ = {}, old_tstp_ = {}, old_pipe_ = {};

  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  const std::string start_, restore_, bell_;
  std::string out_;
  ScreenModel last_screen_;
  bool has_screen_ = false, drawn_ = false;
  int rows_ = kScreenRows, columns_ = kScreenColumns;
  bool notice_shown_ = false;
  bool tone_on_ = false;
  int64_t last_input_ms_ = 0;
};

bool Terminal::Start(std::string* error) {
  if (tcgetattr(input_fd_, &saved_) != 0) {
    *error = "terminalens indstillinger kan ikke læses";
    return false;
  }
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    *error = "terminalen kan ikke overvåges (pipe)";
    return false;
  }
  wake_read_ = pipe_fds[0];
  wake_write_ = pipe_fds[1];

  g_signal.input_fd = input_fd_;
  g_signal.output_fd = output_fd_;
  g_signal.wake_fd = wake_write_;
  g_signal.saved = saved_;
  g_signal.drawn = 0;
  g_signal.tone_on = 0;
  if (!CopyRestore(restore_, g_signal.before_drawing) ||
      // After drawing, the shell prompt goes to the line below the picture.
      !CopyRestore(restore_ + renderer_.codes().move(kScreenRows - 1, 0) + "\r\n",
                   g_signal.after_drawing)) {
    *error = "terminalens styrekoder er for lange";
    return false;
  }
  g_signal.active = 1;
  started_ = true;

  struct sigaction fatal = {};
  fatal.sa_handler = OnFatalSignal;
  fatal.sa_flags = SA_RESETHAND;
  sigemptyset(&fatal.sa_mask);
  for (int s : kFatalSignals) sigaddset(&fatal.sa_mask, s);
  for (size_t i = 0; i < std::size(kFatalSignals); ++i)
    sigaction(kFatalSignals[i], &fatal, &old_fatal_[i]);
  struct sigaction stop = fatal;
  stop.sa_handler = OnStopSignal;
  stop.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &stop, &old_tstp_);
  struct sigaction wake = {};
  wake.sa_handler = OnWakeSignal;
  wake.sa_flags = SA_RESTART;
  sigemptyset(&wake.sa_mask);
  sigaction(SIGWINCH, &wake, &old_winch_);
  sigaction(SIGCONT, &wake, &old_cont_);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old_pipe_);

  ApplyRawMode();
  out_ += start_;
  Flush();
  ReadSize();
  return true;
}

Terminal::~Terminal() {
  if (started_) {
    StopTone();
    Write(drawn_ ? std::string_view(g_signal.after_drawing.bytes, g_signal.after_drawing.length)
                 : std::string_view(g_signal.before_drawing.bytes, g_signal.before_drawing.length));
    tcsetattr(input_fd_, TCSANOW, &saved_);
    g_signal.active = 0;
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
      sigaction(kFatalSignals[i], &old_fatal_[i], nullptr);
    sigaction(SIGTSTP, &old_tstp_, nullptr);
    sigaction(SIGWINCH, &old_winch_, nullptr);
    sigaction(SIGCONT, &old_cont_, nullptr);
    sigaction(SIGPIPE, &old_pipe_, nullptr);
  }
  if (wake_read_ >= 0) close(wake_read_);
  if (wake_write_ >= 0) close(wake_write_);
  terminfo::Unload();
}

void Terminal::ApplyRawMode() {
  termios raw = saved_;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // Reads return at once with what is there; poll does the waiting.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(input_fd_, TCSANOW, &raw);
}

void Terminal::ReadSize() {
  winsize size{};
  if (ioctl(output_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  }
}

bool Terminal::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(output_fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{output_fd_, POLLOUT, 0};
      poll(&p, 1, 100);
    } else if (!(n < 0 && errno == EINTR)) {
      return false;
    }
  }
  return true;
}

void Terminal::Flush() {
  if (out_.empty()) return;
  const bool written = Write(out_);
  out_.clear();
  if (!written) RunError(kDeviceWriteFault, "skrivning til terminalen");
}

void Terminal::Draw(const ScreenModel& screen) {
  renderer_.Render(screen, out_);
  drawn_ = true;
  g_signal.drawn = 1;
  Flush();
}

void Terminal::Present(const ScreenModel& screen) {
  last_screen_ = screen;
  has_screen_ = true;
  HoldWhileTooSmall();
  Draw(screen);
}

void Terminal::WaitForKeys(int timeout_ms, std::deque<uint8_t>& keys) {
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

void Terminal::HandleWake(bool pipe_ready) {
  if (!pipe_ready && !g_signal.woken) return;
  g_signal.woken = 0;
  char notes[64];
  bool resized = false, continued = false;
  for (ssize_t n; (n = read(wake_read_, notes, sizeof notes)) > 0;)
    for (ssize_t i = 0; i < n; ++i) (notes[i] == 'c' ? continued : resized) = true;
  if (continued) {
    // Back from a stop: the shell may have reset the terminal meanwhile.
    ApplyRawMode();
    out_ += start_;
  }
  if (!resized && !continued) return;
  const int old_rows = rows_, old_columns = columns_;
  ReadSize();
  if (!continued && rows_ == old_rows && columns_ == old_columns) return;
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

void Terminal::ShowNotice() {
  const TerminalCodes& codes = renderer_.codes();
  out_ += codes.normal;
  out_ += codes.clear;
  const std::string text = "Vinduet er for lille (" + std::to_string(columns_) + "x" +
                           std::to_string(rows_) +
                           "): VIMO Vizevuri skal bruge mindst 80x25 tegn. Gør vinduet større.";
  const std::vector<std::string> lines = WrapWords(text, std::min(columns_, kScreenColumns));
  const int shown = std::min({static_cast<int>(lines.size()), rows_, kScreenRows});
  for (int i = 0; i < shown; ++i) {
    out_ += codes.move(i, 0);
    out_ += lines[i];
  }
  Flush();
  notice_shown_ = true;
  renderer_.Invalidate();
}

LocalTime Terminal::Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm t{};
  localtime_r(&ts.tv_sec, &t);
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_wday,
          t.tm_hour,        t.tm_min,     t.tm_sec,  static_cast<int>(ts.tv_nsec / 10000000)};
}

void Terminal::Bell() {
  out_ += bell_;
  Flush();
}

void Terminal::StartTone(int hertz) {
  if (hertz <= 0) {
    StopTone();
    return;
  }
  // The Linux console sounds the speaker; any other terminal rings its bell
  // once for the tone.
  const int count = std::max(1, kPitClockHz / hertz);
  if (ioctl(output_fd_, KIOCSOUND, count) == 0) {
    tone_on_ = true;
    g_signal.tone_on = 1;
  } else {
    Bell();
  }
}

void Terminal::StopTone() {
  if (!tone_on_) return;
  ioctl(output_fd_, KIOCSOUND, 0);
  tone_on_ = false;
  g_signal.tone_on = 0;
}

}  // namespace

std::unique_ptr<TerminalBackend> OpenTerminal(int input_fd, int output_fd, const char* term,
                                              std::string* error) {
  if (!isatty(input_fd) || !isatty(output_fd)) {
    *error = "standardind og standardud skal være en terminal";
    return nullptr;
  }
  if (g_signal.active) {
    *error = "terminalen er allerede i brug";
    return nullptr;
  }
  const char* name = term ? term : std::getenv("TERM");
  if (!terminfo::Load(name, output_fd, error)) return nullptr;
  std::optional<Setup> setup = ReadSetup(name, error);
  if (!setup) {
    terminfo::Unload();
    return nullptr;
  }
  auto terminal = std::make_unique<Terminal>(input_fd, output_fd, std::move(*setup));
  if (!terminal->Start(error)) return nullptr;
  return terminal;
}

std::unique_ptr<TerminalBackend> TerminalBackend::Open(std::string* error) {
  return OpenTerminal(STDIN_FILENO, STDOUT_FILENO, nullptr, error);
}

}  // namespace vimo
