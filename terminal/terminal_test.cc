// The terminal backend over a pseudo-terminal, with xterm's terminfo entry.
#include "terminal/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "testing/pty_io.h"

namespace vimo {
namespace {

// What an xterm is sent when the terminal is given back: attributes off,
// margins back, cursor shown, ALT as before, and the prompt below row 25.
constexpr char kGivenBack[] = "\033(B\033[m\033[?7h\033[?12l\033[?25h\033[?1036l\033[25;1H\r\n";

// Compares field by field, as a memcmp would also take in padding bytes.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

// Holds both ends of a pseudo-terminal. The test plays the xterm at `master_`, where it types keys
// and reads the output, while Terminal gets `slave_` as both input and output. The test keeps
// `slave_` open as well, so it can read the modes after the Terminal is gone.
class TerminalOverPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    // 80x25 is the smallest size that brings no notice, so a test that wants the notice has to
    // shrink the window itself.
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
    // The child has signal handlers of its own, so a signal that ends or stops it leaves the test
    // process running.
    const pid_t child = fork();
    if (child == 0) {
      std::string error;
      auto t = Terminal::Open(slave_, slave_, "xterm-256color", &error);
      // _exit rather than a return: the child is a copy of the test process and must not go on
      // with its tests or run its exit handlers.
      if (!t) _exit(99);
      ScreenModel screen;
      screen.Put("Klar");
      t->Present(screen);
      idle(*t);
      _exit(0);
    }
    // Once "Klar" has come, the child is past Open and its first picture, so a signal sent now
    // meets a terminal that is taken over and drawn on.
    if (child > 0) DrainUntil("Klar");
    return child;
  }

  std::unique_ptr<Terminal> Open() {
    std::string error;
    std::unique_ptr<Terminal> t = Terminal::Open(slave_, slave_, "xterm-256color", &error);
    EXPECT_TRUE(t) << error;
    return t;
  }

  // A failed ASSERT in a helper ends the helper alone; the test that called it goes on, marked as
  // failed.
  void Resize(int columns, int rows) { ASSERT_TRUE(SetPtySize(master_, columns, rows)); }
  void Type(std::string_view bytes) { ASSERT_TRUE(TypeIntoPty(master_, bytes)); }
  // What the terminal sent, read until it has been quiet for `quiet_ms`.
  std::string Drain(int quiet_ms = 50) { return ReadPtyUntilQuiet(master_, quiet_ms); }
  // Reads until `text` has come, or a few seconds passed.
  std::string DrainUntil(std::string_view text) { return ReadPtyUntil(master_, text, 5000, 50); }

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

  // One pty serves for several refusals in turn. A refused Open must therefore leave nothing
  // taken, or the next one would give "already in use" as its reason.
  int master, slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  EXPECT_FALSE(Terminal::Open(slave, slave, "no-such-terminal", &error));
  EXPECT_EQ(error, "terminaltypen 'no-such-terminal' findes ikke i terminfo");
  EXPECT_FALSE(Terminal::Open(slave, slave, "dumb", &error));
  EXPECT_EQ(error, "terminaltypen 'dumb' kan ikke flytte markøren");
  // Copied before unsetenv, since the pointer from getenv need not stay valid, and set again below
  // for the tests that follow.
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
  // With ISIG off, Ctrl-C arrives as a byte and raises no signal; with ICANON off, bytes come
  // without waiting for Enter.
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  // With ICRNL off, Enter stays 13 instead of becoming 10; with IXON off, Ctrl-S and Ctrl-Q can be
  // read and do not hold the output.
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

  // Destroying the Terminal is what gives the terminal back; there is no separate call for it
  // here.
  t.reset();
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(SameModes(before_, after));
  EXPECT_EQ(Drain(), kGivenBack);
}

TEST_F(TerminalOverPty, DecodesKeysWithTheEscapeDelay) {
  auto t = Open();
  Type("\033OPa\xc3\xa6\r");
  // F1 comes as two bytes, 0 and then its scan code 59. The two UTF-8 bytes of "æ" become the
  // single CP865 byte 0x91.
  EXPECT_EQ(Keys(*t, 2000), (std::deque<uint8_t>{0, 59, 'a', 0x91, 13}));

  Type("\033");
  const int64_t start = t->MonotonicMs();
  EXPECT_EQ(Keys(*t, 2000), (std::deque<uint8_t>{27}));
  // A lone ESC could be the start of a key string, so it is known as the Escape key only when the
  // delay has run out. The 1 ms of slack allows for clock readings in whole milliseconds.
  EXPECT_GE(t->MonotonicMs() - start, kEscapeDelayMs - 1);

  Type("\033q");
  // ESC with "q" right behind it is ALT-Q: 0 and the scan code 16, not 27 and "q".
  EXPECT_EQ(Keys(*t, 2000), (std::deque<uint8_t>{0, 16}));

  const int64_t idle = t->MonotonicMs();
  EXPECT_TRUE(Keys(*t, 60).empty());
  // With nothing typed, the wait must last its whole timeout and not return early.
  EXPECT_GE(t->MonotonicMs() - idle, 59);
}

TEST_F(TerminalOverPty, SleepKeepsTypedKeys) {
  auto t = Open();
  Type("x\033");
  t->Sleep(100);
  // The Escape's delay ran out during the sleep: a key typed after it is no
  // ALT key.
  Type("q");
  std::deque<KeyByte> keys;
  // One wait may return with some of the keys, so they are gathered over several. Ten waits of 200
  // ms keep a failing test to about two seconds.
  for (int i = 0; i < 10 && keys.size() < 3; ++i) t->WaitForKeys(200, keys);
  // Had the Escape still been pending when "q" came, the two would have become ALT-Q, the bytes 0
  // and 16.
  EXPECT_EQ(Bytes(keys), (std::deque<uint8_t>{'x', 27, 'q'}));
}

TEST_F(TerminalOverPty, ToneWithoutASpeakerRingsTheBell) {
  auto t = Open();
  // Throws away the bytes sent at the start, so that the bell stands alone in the next Drain.
  Drain();
  t->StartTone(900);
  t->StopTone();
  // A pty has no speaker to switch on, so StartTone falls back to one bell, and StopTone adds
  // nothing to the output.
  EXPECT_EQ(Drain(), "\a");
}

TEST_F(TerminalOverPty, SmallWindowShowsANoticeAndHoldsTheProgram) {
  auto t = Open();
  ScreenModel screen;
  screen.Put("Menu");
  t->Present(screen);
  Drain();

  Resize(70, 20);
  // The pty is not the controlling terminal of the test process, so the resize itself sends it no
  // SIGWINCH.
  raise(SIGWINCH);
  std::atomic<bool> presented = false;
  // Present does not return while the window is too small, so it runs on a thread of its own and
  // leaves this one free to read the notice and resize.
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
  // A key and 100 ms later Present is still holding: the notice ends with a larger window, not
  // with a key press.
  EXPECT_FALSE(presented);

  Resize(100, 30);
  raise(SIGWINCH);
  const std::string redraw = DrainUntil("Menu");
  // Present must have returned before this thread uses the Terminal again below.
  program.join();
  EXPECT_TRUE(presented);
  EXPECT_NE(redraw.find("\033[H\033[2J"), std::string::npos) << "larger window cleared";
  // The "q" typed at the notice must not turn up as a key for the program afterwards.
  EXPECT_TRUE(Keys(*t, 50).empty());
}

TEST_F(TerminalOverPty, SignalHandlersComeAndGoWithTheTerminal) {
  constexpr int kSignals[] = {SIGINT,   SIGTERM, SIGHUP,  SIGTSTP,
                              SIGWINCH, SIGCONT, SIGPIPE, SIGXFSZ};
  // The handlers are noted before Open, since giving the terminal back must reinstate these and
  // not simply the defaults.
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
  // The handlers and the state they use belong to the whole process, so a second Terminal is
  // refused while the first one lives.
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
    // pause returns whenever a handler has run, hence the loop.
    for (;;) pause();
  });
  ASSERT_GE(child, 0);
  ASSERT_EQ(kill(child, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The handler raises the signal again under its default action, so the parent sees a death by
  // SIGTERM and not an ordinary exit code.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  // The handler must send the same bytes as an orderly end. As "Klar" has been drawn, they are
  // those for after the first picture, with the prompt moved below row 25.
  EXPECT_EQ(Drain(), kGivenBack);
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(SameModes(before_, after));
}

// A suspend gives the terminal back as at the end (metaSendsEscape reset
// among it); the resume takes it over again, the mode set once more.
TEST_F(TerminalOverPty, SuspendAndResumeResetAndSetMetaSendsEscape) {
  const pid_t child = ForkShowingKlar([](Terminal& t) {
    std::deque<KeyByte> keys;
    // SIGCONT's handler just leaves a note in the wake pipe. The child has to be waiting in the
    // Terminal for the note to be read and the screen drawn again; pause would not do here.
    for (;;) t.WaitForKeys(-1, keys);
  });
  ASSERT_GE(child, 0);
  ASSERT_EQ(kill(child, SIGTSTP), 0);
  int status = 0;
  // Without WUNTRACED waitpid would wait for the child to end, which a stopped child does not do.
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status)) << status;
  EXPECT_EQ(Drain(), kGivenBack);
  ASSERT_EQ(kill(child, SIGCONT), 0);
  const std::string resumed = DrainUntil("Klar");
  // rfind from position 0 matches at the very front only: the start bytes must come before
  // anything of the redraw.
  EXPECT_EQ(resumed.rfind("\033[?7l\033[?1036h", 0), 0u) << resumed;
  // The child loops for good, so it is killed, and then waited for so that it does not stay behind
  // as a zombie.
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
}

}  // namespace
}  // namespace vimo
