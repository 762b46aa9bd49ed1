// The terminal backend over a pseudo-terminal, with xterm's terminfo entry.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/key_codes.h"
#include "console/line_input.h"
#include "console/platform.h"
#include "os/cp865.h"
#include "terminal/terminal.h"
#include "testing/memory_disk.h"
#include "testing/pty_io.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

// What an xterm is sent when the terminal is given back: attributes off,
// margins back, cursor shown, ALT as before, and the prompt below row 25.
constexpr char kGivenBack[] = "\033(B\033[m\033[?7h\033[?12l\033[?25h\033[?1036l\033[25;1H\r\n";

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

class TerminalOverPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    Resize(80, 25);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }

  // Forks a child that takes the terminal over, shows "Klar" and then runs
  // `idle` for good; returns once "Klar" has come (at once if fork failed).
  template <typename Idle>
  pid_t ForkShowingKlar(Idle idle) {
    const pid_t child = ForkKlar(idle);
    if (child > 0) DrainUntil("Klar");
    return child;
  }

  // As ForkShowingKlar, in a window of `columns` x 24 that grows when asked.
  template <typename Idle>
  pid_t ForkGrowingToKlar(int columns, Idle idle) {
    Resize(columns, 24);
    const pid_t child = ForkKlar(idle);
    if (child > 0) GrowWhenAsked(child, columns);
    if (child > 0) DrainUntil("Klar");
    return child;
  }
  // The child of both: the terminal taken over, "Klar" shown, then `idle`.
  template <typename Idle>
  pid_t ForkKlar(Idle idle) {
    const pid_t child = fork();
    if (child == 0) {
      std::string error;
      auto t = Terminal::Open(slave_, slave_, "xterm-256color", &error);
      if (!t) _exit(99);
      ScreenModel screen;
      screen.Put("Klar");
      t->Present(screen);
      idle(*t);
      _exit(0);
    }
    return child;
  }
  // Waits for the request to grow to `columns` x 25, then grows.
  void GrowWhenAsked(pid_t program, int columns) {
    const std::string request = "\033[8;25;" + std::to_string(columns) + "t";
    const std::string asked = DrainUntil(request);
    EXPECT_NE(asked.find(request), std::string::npos) << asked;
    Resize(columns, 25);
    kill(program, SIGWINCH);
  }

  std::unique_ptr<Terminal> Open() {
    std::string error;
    std::unique_ptr<Terminal> t = Terminal::Open(slave_, slave_, "xterm-256color", &error);
    EXPECT_TRUE(t) << error;
    return t;
  }

  void Resize(int columns, int rows) { ASSERT_TRUE(SetPtySize(master_, columns, rows)); }
  void Type(std::string_view bytes) { ASSERT_TRUE(TypeIntoPty(master_, bytes)); }
  // What the terminal sent, read until it has been quiet for `quiet_ms`.
  std::string Drain(int quiet_ms = 50) { return ReadPtyUntilQuiet(master_, quiet_ms); }
  // Reads until `text` has come, or a few seconds passed.
  std::string DrainUntil(std::string_view text, int quiet_ms = 50) {
    return ReadPtyUntil(master_, text, 5000, quiet_ms);
  }

  // The key bytes that come within `timeout_ms`.
  std::deque<uint8_t> Keys(Terminal& t, int timeout_ms) {
    std::deque<KeyByte> keys;
    t.WaitForKeys(timeout_ms, keys);
    return Bytes(keys);
  }
  static std::deque<uint8_t> Bytes(const std::deque<KeyByte>& keys) {
    std::deque<uint8_t> bytes;
    for (const KeyByte& k : keys) bytes.push_back(k.byte);
    return bytes;
  }

  int master_ = -1, slave_ = -1;
  termios before_{};
};

TEST(TerminalOpen, FailsWithAOneLineDanishReason) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string error;
  EXPECT_FALSE(Terminal::Open(fds[0], fds[1], "xterm", &error));
  EXPECT_EQ(error, "standardind og standardud skal være en terminal");
  close(fds[0]);
  close(fds[1]);

  int master, slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  EXPECT_FALSE(Terminal::Open(slave, slave, "no-such-terminal", &error));
  EXPECT_EQ(error, "terminaltypen 'no-such-terminal' findes ikke i terminfo");
  EXPECT_FALSE(Terminal::Open(slave, slave, "dumb", &error));
  EXPECT_EQ(error, "terminaltypen 'dumb' kan ikke flytte markøren");
  const std::string term = getenv("TERM") ? getenv("TERM") : "";
  unsetenv("TERM");
  EXPECT_FALSE(Terminal::Open(slave, slave, nullptr, &error));
  EXPECT_EQ(error, "terminaltypen er ukendt: TERM er ikke sat");
  if (!term.empty()) setenv("TERM", term.c_str(), 1);
  close(master);
  close(slave);
}

TEST_F(TerminalOverPty, TakesOverAndGivesBackTheTerminal) {
  auto t = Open();
  termios raw{};
  ASSERT_EQ(tcgetattr(slave_, &raw), 0);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(Drain(), "\033[?7l\033[?1036h") << "automatic margins off, ALT as ESC, nothing else";

  ScreenModel screen;
  screen.Put("Hej");
  t->Present(screen);
  const std::string first = Drain();
  EXPECT_NE(first.find("\033[H\033[2J"), std::string::npos) << "cleared once";
  EXPECT_NE(first.find("Hej"), std::string::npos);
  t->Present(screen);
  EXPECT_EQ(Drain(), "") << "an unchanged screen sends nothing";

  t.reset();
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(SameModes(before_, after));
  EXPECT_EQ(Drain(), kGivenBack);
}

TEST_F(TerminalOverPty, DecodesKeysWithTheEscapeDelay) {
  auto t = Open();
  Type("\033OPa\xc3\xa6\r");
  EXPECT_EQ(Keys(*t, 2000), (std::deque<uint8_t>{0, 59, 'a', 0x91, 13}));

  Type("\033");
  const int64_t start = t->MonotonicMs();
  EXPECT_EQ(Keys(*t, 2000), (std::deque<uint8_t>{27}));
  EXPECT_GE(t->MonotonicMs() - start, kEscapeDelayMs - 1);

  Type("\033q");
  EXPECT_EQ(Keys(*t, 2000), (std::deque<uint8_t>{0, 16}));

  const int64_t idle = t->MonotonicMs();
  EXPECT_TRUE(Keys(*t, 60).empty());
  EXPECT_GE(t->MonotonicMs() - idle, 59);
}

// Escape and the keys after it in one write, read by the console over the
// terminal: a line is cleared and gets the keys typed after the Escape, and
// a menu that asks for ALT-Q reads ESC q as ALT-Q and ESC 1 as Escape and 1.
TEST_F(TerminalOverPty, KeysTypedRightAfterEscapeAreKept) {
  auto t = Open();
  ASSERT_TRUE(t);
  MemoryDisk disk;
  CapturedPrinter printer;
  InstallPlatform(*t, disk, printer);
  Type("Foo\033Åse\r");
  EXPECT_EQ(Cp865ToUtf8(ReadLine(30)), "Åse");
  Type("\033q\0331");
  constexpr uint8_t kAltQ[] = {kScanAltQ};
  std::vector<uint8_t> read(4);
  for (uint8_t& key : read) key = GetMenuKey(kAltQ);
  EXPECT_EQ(read, (std::vector<uint8_t>{0, kScanAltQ, 27, '1'}));
  Drain();
}

TEST_F(TerminalOverPty, SleepKeepsTypedKeys) {
  auto t = Open();
  Type("x\033");
  t->Sleep(100);
  // The Escape's delay ran out during the sleep: a key typed after it is no
  // ALT key.
  Type("q");
  std::deque<KeyByte> keys;
  for (int i = 0; i < 10 && keys.size() < 3; ++i) t->WaitForKeys(200, keys);
  EXPECT_EQ(Bytes(keys), (std::deque<uint8_t>{'x', 27, 'q'}));
}

TEST_F(TerminalOverPty, ToneWithoutASpeakerRingsTheBell) {
  auto t = Open();
  Drain();
  t->StartTone(900);
  t->StopTone();
  EXPECT_EQ(Drain(), "\a");
}

TEST_F(TerminalOverPty, SmallWindowShowsANoticeAndHoldsTheProgram) {
  auto t = Open();
  ScreenModel screen;
  screen.Put("Menu");
  t->Present(screen);
  Drain();

  Resize(70, 20);
  raise(SIGWINCH);
  std::atomic<bool> presented = false;
  std::thread program([&] {
    t->Present(screen);
    presented = true;
  });
  const std::string notice = DrainUntil("80x25");
  EXPECT_NE(notice.find("Vinduet er for lille (70x20): VIMO Vizevuri skal bruge mindst 80x25"),
            std::string::npos)
      << notice;
  Type("q");  // dropped: typed at the notice
  Drain(100);
  EXPECT_FALSE(presented);

  Resize(100, 30);
  raise(SIGWINCH);
  const std::string redraw = DrainUntil("Menu");
  program.join();
  EXPECT_TRUE(presented);
  EXPECT_NE(redraw.find("\033[H\033[2J"), std::string::npos) << "larger window cleared";
  EXPECT_TRUE(Keys(*t, 50).empty());
}

// How many window-size requests (CSI 8 ; rows ; columns t) `sent` holds.
size_t SizeRequests(std::string_view sent) {
  size_t n = 0;
  for (size_t at = sent.find("\033[8;"); at != std::string_view::npos;
       at = sent.find("\033[8;", at + 1)) {
    const size_t end = sent.find_first_not_of("0123456789;", at + 4);
    if (end != std::string_view::npos && sent[end] == 't') ++n;
  }
  return n;
}

// A window smaller than 80x25 is asked once to grow, keeping a larger side;
// when it does within the half second, the program starts as in any large
// window, and at the end the window is given its old size back.
TEST_F(TerminalOverPty, ASmallWindowIsAskedOnceToGrowAndGetsItsSizeBack) {
  struct Case {
    int columns, rows;
    const char* request;
    int grown_columns, grown_rows;
    const char* size_back;
  };
  const Case cases[] = {
      {80, 24, "\033[8;25;80t", 80, 25, "\033[8;24;80t"},
      {100, 20, "\033[8;25;100t", 100, 25, "\033[8;20;100t"},
      {70, 30, "\033[8;30;80t", 80, 30, "\033[8;30;70t"},
  };
  for (const Case& c : cases) {
    Resize(c.columns, c.rows);
    std::unique_ptr<Terminal> t;
    std::thread opening([&] { t = Open(); });
    std::string sent = DrainUntil(c.request, 10);
    Resize(c.grown_columns, c.grown_rows);
    raise(SIGWINCH);
    opening.join();
    ASSERT_TRUE(t);
    ScreenModel screen;
    screen.Put("Menu");
    t->Present(screen);
    sent += DrainUntil("Menu", 10);
    EXPECT_EQ(SizeRequests(sent), 1u) << c.request;
    EXPECT_EQ(sent.find("Vinduet er for lille"), std::string::npos) << c.request;
    t.reset();
    EXPECT_EQ(Drain(10), std::string(kGivenBack) + c.size_back) << c.request;
  }
}

// A window that does not grow within the half second gets the notice; the
// request is not repeated, and nothing is given back at the end.
TEST_F(TerminalOverPty, AWindowThatDoesNotGrowGetsTheNotice) {
  Resize(80, 24);
  const int64_t start = MonotonicNowMs();
  auto t = Open();
  EXPECT_GE(MonotonicNowMs() - start, kGrowWaitMs);
  std::atomic<bool> presented = false;
  std::thread program([&] {
    ScreenModel screen;
    screen.Put("Menu");
    t->Present(screen);
    presented = true;
  });
  std::string sent = DrainUntil("(80x24)", 10);
  EXPECT_FALSE(presented);
  Resize(70, 20);
  raise(SIGWINCH);
  sent += DrainUntil("(70x20)", 10);
  Resize(80, 25);
  raise(SIGWINCH);
  sent += DrainUntil("Menu", 10);
  program.join();
  EXPECT_EQ(SizeRequests(sent), 1u) << sent;
  EXPECT_NE(sent.find("\033[8;25;80t"), std::string::npos);
  t.reset();
  EXPECT_EQ(Drain(10), kGivenBack);
}

// The user's own change of size after the growth is the size that stays.
TEST_F(TerminalOverPty, AWindowResizedByTheUserKeepsItsSize) {
  Resize(80, 24);
  std::unique_ptr<Terminal> t;
  std::thread opening([&] { t = Open(); });
  DrainUntil("\033[8;25;80t", 10);
  Resize(80, 25);
  raise(SIGWINCH);
  opening.join();
  ASSERT_TRUE(t);
  ScreenModel screen;
  screen.Put("Menu");
  t->Present(screen);
  Resize(120, 40);
  raise(SIGWINCH);
  EXPECT_TRUE(Keys(*t, 50).empty());
  Drain();
  t.reset();
  EXPECT_EQ(Drain(10), kGivenBack);
}

TEST_F(TerminalOverPty, SignalHandlersComeAndGoWithTheTerminal) {
  constexpr int kSignals[] = {SIGINT,   SIGTERM, SIGHUP,  SIGTSTP,
                              SIGWINCH, SIGCONT, SIGPIPE, SIGXFSZ};
  struct sigaction before[std::size(kSignals)] = {};
  for (size_t i = 0; i < std::size(kSignals); ++i)
    ASSERT_EQ(sigaction(kSignals[i], nullptr, &before[i]), 0);

  auto t = Open();
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction now = {};
    ASSERT_EQ(sigaction(kSignals[i], nullptr, &now), 0);
    if (kSignals[i] == SIGPIPE || kSignals[i] == SIGXFSZ) {
      // A print command that stops reading, or a write past a file-size
      // limit, fails its write instead.
      EXPECT_EQ(now.sa_handler, SIG_IGN);
    } else {
      EXPECT_NE(now.sa_handler, before[i].sa_handler) << kSignals[i];
      EXPECT_NE(now.sa_handler, SIG_IGN) << kSignals[i];
    }
  }
  std::string error;
  EXPECT_FALSE(Terminal::Open(slave_, slave_, "xterm-256color", &error));
  EXPECT_EQ(error, "terminalen er allerede i brug");

  t.reset();
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction after = {};
    ASSERT_EQ(sigaction(kSignals[i], nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before[i].sa_handler) << kSignals[i];
  }
  auto again = Open();
  EXPECT_TRUE(again) << "a terminal given back can be taken over again";
}

TEST_F(TerminalOverPty, SignalRestoresTheTerminalAndEndsTheProgram) {
  const pid_t child = ForkShowingKlar([](Terminal&) {
    for (;;) pause();
  });
  ASSERT_GE(child, 0);
  ASSERT_EQ(kill(child, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(Drain(), kGivenBack);
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(SameModes(before_, after));
}

// A signal that ends the program, and a suspend, give a window that grew
// its old size back; the resume asks for the growth again.
TEST_F(TerminalOverPty, SignalsGiveAGrownWindowItsSizeBack) {
  const std::string size_back = "\033[8;24;80t";
  pid_t child = ForkGrowingToKlar(80, [](Terminal& t) {
    std::deque<KeyByte> keys;
    for (;;) t.WaitForKeys(-1, keys);
  });
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(kill(child, SIGTSTP), 0);
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status)) << status;
  EXPECT_EQ(Drain(), kGivenBack + size_back);
  Resize(80, 24);
  ASSERT_EQ(kill(child, SIGCONT), 0);
  GrowWhenAsked(child, 80);
  const std::string resumed = DrainUntil("Klar");
  EXPECT_EQ(resumed.find("Vinduet er for lille"), std::string::npos) << resumed;
  ASSERT_EQ(kill(child, SIGTERM), 0);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(Drain(), kGivenBack + size_back);
}

// A suspend gives the terminal back as at the end (metaSendsEscape reset
// among it); the resume takes it over again, the mode set once more.
TEST_F(TerminalOverPty, SuspendAndResumeResetAndSetMetaSendsEscape) {
  const pid_t child = ForkShowingKlar([](Terminal& t) {
    std::deque<KeyByte> keys;
    for (;;) t.WaitForKeys(-1, keys);
  });
  ASSERT_GE(child, 0);
  ASSERT_EQ(kill(child, SIGTSTP), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status)) << status;
  EXPECT_EQ(Drain(), kGivenBack);
  ASSERT_EQ(kill(child, SIGCONT), 0);
  const std::string resumed = DrainUntil("Klar");
  EXPECT_EQ(resumed.rfind("\033[?7l\033[?1036h", 0), 0u) << resumed;
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
}

}  // namespace
}  // namespace vimo
