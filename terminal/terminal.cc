// The real console: keys from the terminal in raw mode through KeyDecoder,
// the screen drawn by TerminalRenderer with the terminal's terminfo strings.
//
// The program draws on the terminal's normal screen and does its own screen
// management instead of using curses': curses always switches to the
// alternate screen (smcup/rmcup cannot be suppressed through its public
// interface), and the picture would vanish when the program ends. Like a DOS
// program this one leaves its last picture on the screen, with the shell
// prompt below it. Of ncurses only the terminfo layer is used.
//
// This file takes over and gives back the terminal and draws on it; the
// event pump is in terminal_event_pump.cc, the signal handlers in
// terminal_signals.cc, what is read from terminfo in terminal_setup.cc.
#include "terminal/terminal.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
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

#include "os/run_error.h"
#include "terminal/terminal_terminfo.h"
#include "terminal/too_small_notice.h"

namespace vimo {

namespace {
constexpr int kPitClockHz = 1193180;  // the PC speaker's timer clock
}  // namespace

int64_t MonotonicNowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

Terminal::Terminal(int input_fd, int output_fd, TerminalSetup setup, TerminalCharset charset)
    : input_fd_(input_fd),
      output_fd_(output_fd),
      charset_(std::move(charset)),
      renderer_(std::move(setup.codes)),
      start_(std::move(setup.start)),
      restore_(std::move(setup.restore)),
      bell_(std::move(setup.bell)) {
  for (const auto& [bytes, scan] : setup.keys) decoder_.AddSequence(bytes, scan);
  decoder_.SetEightBitInput(charset_.typed());
}

bool Terminal::OpenWakePipe(std::string* error) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    *error = "terminalen kan ikke overvåges (pipe)";
    return false;
  }
  wake_read_ = pipe_fds[0];
  wake_write_ = pipe_fds[1];
  return true;
}

bool Terminal::Start(std::string* error) {
  if (tcgetattr(input_fd_, &saved_) != 0) {
    *error = "terminalens indstillinger kan ikke læses";
    return false;
  }
  if (!OpenWakePipe(error)) return false;
  TerminalSignals::Restoring restoring;
  restoring.input_fd = input_fd_;
  restoring.output_fd = output_fd_;
  restoring.wake_fd = wake_write_;
  restoring.saved = saved_;
  restoring.before_drawing = restore_;
  // After drawing, the shell prompt goes to the line below the picture.
  restoring.after_drawing = restore_ + renderer_.codes().move(kScreenRows - 1, 0) + "\r\n";
  if (!signals_.Install(restoring, error)) return false;
  started_ = true;

  ApplyRawMode();
  out_ += start_;
  Flush();
  ReadSize();
  if (!LargeEnough()) {
    // Most windows open at 80x24, a row short: ask once for the size.
    const int old_rows = rows_, old_columns = columns_;
    AskToGrow();
    grown_ = rows_ != old_rows || columns_ != old_columns;
    if (grown_) signals_.SetSizeBack(WindowSizeRequest(old_rows, old_columns));
  }
  return true;
}

std::string WindowSizeRequest(int rows, int columns) {
  return "\033[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
}

Terminal::~Terminal() {
  if (started_) {
    StopTone();
    Write(signals_.RestoreBytes());
    tcsetattr(input_fd_, TCSANOW, &saved_);
    signals_.Restore();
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
  signals_.SetDrawn();
  Flush();
}

void Terminal::Present(const ScreenModel& screen) {
  last_screen_ = screen;
  has_screen_ = true;
  HoldWhileTooSmall();
  Draw(screen);
}

void Terminal::ShowNotice() {
  const TerminalCodes& codes = renderer_.codes();
  out_ += codes.normal;
  out_ += codes.clear;
  const std::vector<std::string> lines = TooSmallNotice(columns_, rows_);
  for (size_t i = 0; i < lines.size(); ++i) {
    out_ += codes.move(static_cast<int>(i), 0);
    out_ += charset_.FromUtf8(lines[i]);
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
    signals_.SetToneOn(true);
  } else {
    Bell();
  }
}

void Terminal::StopTone() {
  if (!tone_on_) return;
  ioctl(output_fd_, KIOCSOUND, 0);
  tone_on_ = false;
  signals_.SetToneOn(false);
}

std::unique_ptr<Terminal> Terminal::Open(int input_fd, int output_fd, const char* term,
                                         std::string* error, const TerminalCharset& charset) {
  if (!isatty(input_fd) || !isatty(output_fd)) {
    *error = "standardind og standardud skal være en terminal";
    return nullptr;
  }
  if (TerminalSignals::InUse()) {
    *error = "terminalen er allerede i brug";
    return nullptr;
  }
  const char* name = term ? term : std::getenv("TERM");
  if (!terminfo::Load(name, output_fd, error)) return nullptr;
  std::optional<TerminalSetup> setup = ReadTerminalSetup(name, error);
  if (!setup) {
    terminfo::Unload();
    return nullptr;
  }
  setup->codes.glyphs = charset.glyphs();
  auto terminal = std::make_unique<Terminal>(input_fd, output_fd, std::move(*setup), charset);
  if (!terminal->Start(error)) return nullptr;
  return terminal;
}

std::unique_ptr<Terminal> Terminal::Open(std::string* error) {
  return Open(STDIN_FILENO, STDOUT_FILENO, nullptr, error, TerminalCharset::FromLocale());
}

}  // namespace vimo
