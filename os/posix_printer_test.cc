/*
 * Drives a printer object through its public calls against real files, named pipes, devices and
 * shell commands in a temporary directory, then checks the bytes that arrived, the return values
 * and the two failure texts. Time limits run on a virtual clock, so a stall that would last many
 * seconds passes quickly, while the child processes run in real time; where the two meet, a test
 * first waits for a file the command writes. The usual order is a first write of a space, the
 * listing, then the end of the job. The print system tests put shell scripts in place of the real
 * programs.
 */
#include "os/posix_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "os/cp865.h"
#include "testing/virtual_wait_clock.h"

namespace vimo {
namespace {

// The fixture owns the directory, the virtual clock and the saved SIGPIPE action. Commands leave
// their evidence (output, process ids) as files in the directory, which the helpers below read
// back.
class PosixPrinterTest : public ::testing::Test {
 protected:
  PosixPrinterTest() {
    // mkdtemp fills in the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char dir[] = "/tmp/vimo-printer-XXXXXX";
    dir_ = mkdtemp(dir);
    // SIGPIPE ignored, as the program has it while its terminal is open.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    // With the signal ignored, a write to a pipe without a reader returns EPIPE, which the printer
    // turns into an error line. Under the default action the same write would end the test
    // program.
    sigaction(SIGPIPE, &ignore, &sigpipe_before_);
  }
  ~PosixPrinterTest() override {
    sigaction(SIGPIPE, &sigpipe_before_, nullptr);
    EXPECT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }

  // A printer on virtual time; its default device is missing.
  PosixPrinter Printer(const std::string& setting, const std::string& charset = "") {
    PrinterSettings settings;
    settings.printer = setting;
    settings.charset = charset;
    // The default device is a path inside the fresh directory, so a test with an empty setting
    // cannot pick up a real /dev/lp0 on the machine that runs it.
    settings.default_device = dir_ + "/lp0";
    // PosixPrinter can be neither copied nor moved. Returning an unnamed temporary builds it
    // straight in the caller's variable; a named local here would not compile.
    return PosixPrinter(settings, clock_);
  }
  // "|command" run in the test's directory.
  std::string Command(const std::string& command) {
    // The leading bar makes the constructor choose the command kind. If the cd fails, the shell
    // leaves with status 9, so the command cannot write its files somewhere else.
    return "|cd '" + dir_ + "' || exit 9; " + command;
  }

  // A missing file reads as an empty string, the same as an empty one. WaitForFile and Gone below
  // rely on that and need no separate check for existence.
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& name) { return ::access((dir_ + "/" + name).c_str(), F_OK) == 0; }

  // Waits (really) until the command has written `name`.
  void WaitForFile(const std::string& name) {
    // Up to 500 sleeps of 10 ms, about 5 s. It waits for content and not for the name, because the
    // shell creates the file of a redirection before echo has put anything in it.
    for (int i = 0; i < 500 && Read(name).empty(); ++i) ::usleep(10000);
    // A fatal assertion leaves just this helper; the test that called it carries on.
    ASSERT_FALSE(Read(name).empty()) << name << " never came";
  }

  // The process whose id the command wrote to `name` has gone.
  bool Gone(const std::string& name) {
    const int pid = std::atoi(Read(name).c_str());
    // An absent or empty file gives 0 here, and kill with 0 would address the test's own process
    // group, so that counts as not gone.
    if (pid <= 0) return false;
    for (int i = 0; i < 200; ++i) {  // an orphan is reaped by init
      // Signal 0 delivers nothing and just asks whether the process exists.
      if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string pid_field, name_field, state;
      // A zombie has ended and is waiting to be reaped, so it counts as gone. Splitting the line
      // at blanks finds the state in the third field as long as the program name has no blank, as
      // with sh and sleep.
      if (stat >> pid_field >> name_field >> state && state == "Z") return true;
      ::usleep(10000);
    }
    return false;
  }

  std::string dir_;
  VirtualWaitClock clock_;
  struct sigaction sigpipe_before_ = {};
};

// The file exists beforehand, and OpenAtStart leaves a regular file closed, so the first write
// opens it. The result is 10 bytes: 4 of old text, the space of the test write and the 5 of the
// listing, with byte 0x91 unconverted because no charset is set.
TEST_F(PosixPrinterTest, AFileIsWrittenInAppendMode) {
  { std::ofstream(dir_ + "/paper") << "old\n"; }
  PosixPrinter printer = Printer(dir_ + "/paper");
  printer.OpenAtStart();
  EXPECT_TRUE(printer.Write(" "));
  EXPECT_TRUE(printer.Write(std::string("a\r\n\f\x91", 5)));
  EXPECT_TRUE(printer.EndJob());
  EXPECT_EQ(Read("paper"), std::string("old\n a\r\n\f\x91", 10));
}

TEST_F(PosixPrinterTest, EachListingIsOneJobOfTheCommand) {
  PosixPrinter printer = Printer(Command("cat >> jobs; echo end >> jobs"));
  printer.OpenAtStart();
  // The first write after EndJob doubles as the test write and starts a new shell. cat sees the
  // end of its input when EndJob closes the pipe, so "end" follows each listing and marks where
  // one job stopped.
  for (const char* listing : {"first\n", "second\n"}) {
    EXPECT_TRUE(printer.Write(listing));
    EXPECT_TRUE(printer.EndJob());  // waits for the command
  }
  EXPECT_EQ(Read("jobs"), "first\nend\nsecond\nend\n");
}

TEST_F(PosixPrinterTest, NotReadyWhileItCannotBeOpenedAndTriedAgainLater) {
  PosixPrinter printer = Printer(dir_ + "/missing/paper");
  printer.OpenAtStart();
  EXPECT_FALSE(printer.Write(" "));
  EXPECT_EQ(printer.ErrorLine(), dir_ + "/missing/paper: mappen findes ikke");
  ASSERT_EQ(::mkdir((dir_ + "/missing").c_str(), 0755), 0);
  EXPECT_TRUE(printer.Write(" "));  // the next test write opens it
  // Write clears both failure texts on entry, so a success leaves no trace of the failure before
  // it.
  EXPECT_EQ(printer.ErrorLine(), "");
  EXPECT_EQ(Read("missing/paper"), " ");
}

// The error line of a test write to `path`, made by a user who is not root
// when the test runs as root, so that permissions hold.
std::string NotReadyLine(const std::string& path, VirtualWaitClock& clock, bool as_user) {
  PrinterSettings settings;
  settings.printer = path;
  // Without as_user, or when the test is not run by root, the current process can do the write
  // itself. "ready" matches none of the expected lines, so an unexpected success shows up as a
  // mismatch.
  if (!as_user || ::geteuid() != 0) {
    PosixPrinter printer(settings, clock);
    printer.OpenAtStart();
    return printer.Write(" ") ? "ready" : printer.ErrorLine();
  }
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  // Giving up root cannot be undone in the process that does it, so a child does it and sends its
  // line back through the pipe.
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    std::string line = "no user";
    // The group has to change first: once the user id is no longer root's, the process may not
    // change its group. If either call fails, "no user" goes back and the comparison fails
    // visibly.
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
      PosixPrinter printer(settings, clock);
      line = printer.Write(" ") ? "ready" : printer.ErrorLine();
    }
    (void)!::write(out[1], line.data(), line.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string line;
  char buffer[256];
  // Reads until end of file, which comes once the child has exited. That needs the parent's own
  // write end closed beforehand, or this loop would wait for ever.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) line.append(buffer, n);
  ::close(out[0]);
  ::waitpid(child, nullptr, 0);
  return line;
}

// Every path that cannot be opened says which and why, in a line that
// fits the dialog's row; the listing is not started.
TEST_F(PosixPrinterTest, APathThatCannotBeOpenedSaysWhy) {
  ASSERT_EQ(::mkdir((dir_ + "/locked").c_str(), 0700), 0);
  // Mode 0 takes away the search permission on the directory. Root is not held by it, which is why
  // this case is run as another user.
  ASSERT_EQ(::chmod((dir_ + "/locked").c_str(), 0), 0);
  { std::ofstream(dir_ + "/file") << "x"; }
  ASSERT_EQ(::mkfifo((dir_ + "/pipe").c_str(), 0600), 0);
  // Making a device node takes privileges many test runs lack. When it fails, the case gets an
  // empty path and the loop passes over it.
  const bool device_made =
      ::mknod((dir_ + "/nodevice").c_str(), S_IFCHR | 0600, makedev(240, 0)) == 0;
  // Long enough to be cut. The reason has 18 characters, so the path gets 79 - 18 - 2 = 59
  // columns: three dots and the last 56 characters. The whole line is then 3 + 56 + 2 + 18 = 79,
  // exactly the limit checked below.
  const std::string deep = dir_ + "/" + std::string(60, 'd') + "/" + std::string(40, 'f');
  const struct {
    const char* what;
    std::string path;
    std::string line;
    bool as_user = false;
  } cases[] = {
      {"a missing directory", dir_ + "/no/such/print.out",
       dir_ + "/no/such/print.out: mappen findes ikke"},
      {"a missing device", "/dev/vimo-no-such-printer", "/dev/vimo-no-such-printer: findes ikke"},
      {"permission denied", dir_ + "/locked/print.out", dir_ + "/locked/print.out: adgang nægtet",
       true},
      {"a directory", dir_, dir_ + ": er en mappe"},
      {"a file for a directory", dir_ + "/file/print.out",
       dir_ + "/file/print.out: en del af stien er ikke en mappe"},
      {"a named pipe nobody reads", dir_ + "/pipe", dir_ + "/pipe: ingen læser fra røret"},
      {"a device without a driver", device_made ? dir_ + "/nodevice" : "",
       dir_ + "/nodevice: enheden er ikke tilsluttet"},
      {"a long path, its start left out", deep,
       "..." + deep.substr(deep.size() - 56) + ": mappen findes ikke"},
  };
  for (const auto& c : cases) {
    if (c.path.empty()) continue;  // no device could be made here
    const std::string line = NotReadyLine(c.path, clock_, c.as_user);
    // Error lines are in code page 865 while this source is in UTF-8, so the expected text is
    // converted. One byte is one column there, which lets size() stand for the width in the next
    // check.
    EXPECT_EQ(line, Utf8ToCp865(c.line)) << c.what;
    EXPECT_LE(line.size(), 79u) << c.what;
  }
}

// A path that takes the test write badly says why too: a device that
// fails it, a pipe whose reader left, one that takes nothing for a second.
TEST_F(PosixPrinterTest, APathThatFailsTheWriteSaysWhy) {
  // /dev/full opens normally and fails each write with ENOSPC, so this goes through the write
  // branch and not the open branch.
  PosixPrinter full = Printer("/dev/full");
  EXPECT_FALSE(full.Write(" "));
  EXPECT_EQ(full.ErrorLine(), "/dev/full: der er ikke mere plads");

  const std::string pipe = dir_ + "/lp";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  PosixPrinter printer = Printer(pipe);
  int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(printer.Write(" "));
  // A pipe is not a regular file, so EndJob leaves it open. The next write therefore meets a
  // descriptor whose reader has left (EPIPE); a fresh open would fail with ENXIO and give a
  // different line.
  ASSERT_TRUE(printer.EndJob());
  ::close(reader);
  EXPECT_FALSE(printer.Write(" "));
  EXPECT_EQ(printer.ErrorLine(), Utf8ToCp865(pipe + ": ingen læser fra røret længere"));

  // A reader that reads nothing, its pipe full.
  reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // A second writer fills the pipe, so that the printer can still open it, since a reader exists,
  // but finds no room for its byte.
  const int filler = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(filler, 0);
  const std::string block(4096, 'x');
  // Ends when a write fails because the pipe is full; the descriptor is non-blocking, so it does
  // not hang.
  while (::write(filler, block.data(), block.size()) > 0) {
  }
  // The failure above closed the printer's descriptor, so this write opens the pipe again. It then
  // waits the 1000 ms allowed to a test write on the virtual clock, which gives the "1 s" in the
  // failure text.
  EXPECT_FALSE(printer.Write(" "));
  EXPECT_EQ(printer.ErrorLine(), Utf8ToCp865(pipe + ": tager ikke imod"));
  EXPECT_EQ(printer.Failure(), "printeren tog ikke imod i 1 s");
  ::close(filler);
  ::close(reader);
}

TEST_F(PosixPrinterTest, ACommandThatStopsReadingFails) {
  PosixPrinter printer = Printer("|exit 0");
  std::string big(1 << 20, 'x');
  bool ok = printer.Write(" ");
  // The test write may succeed or fail, depending on how soon the shell ends, and both are
  // accepted. The loop stops at the first failure because a further write would start a new
  // command.
  for (int i = 0; ok && i < 8; ++i) ok = printer.Write(big);
  EXPECT_FALSE(ok);
}

TEST_F(PosixPrinterTest, AFileIsOpenedForEachListingAtItsPath) {
  const std::string paper = dir_ + "/paper";
  PosixPrinter printer = Printer(paper);
  printer.OpenAtStart();
  // OpenAtStart returns early when the path does not exist; opening it there would create an empty
  // file.
  EXPECT_NE(::access(paper.c_str(), F_OK), 0) << "created before anything was printed";
  const struct {
    const char* what;
    const char* listing;
    std::string then;  // done to the printed file before the next listing
  } steps[] = {
      {"first listing", "one", "mv '" + paper + "' '" + paper + ".old'"},
      {"after the file was moved", "two", "rm '" + paper + "'"},
      {"after the file was removed", "three", ""},
  };
  // A descriptor kept across listings would go on writing to the moved or removed file. Comparing
  // the full contents after each step shows that a new file was made at the path.
  for (const auto& step : steps) {
    EXPECT_TRUE(printer.Write(step.listing)) << step.what;
    EXPECT_TRUE(printer.EndJob()) << step.what;
    EXPECT_EQ(Read("paper"), step.listing) << step.what;
    if (!step.then.empty()) {
      ASSERT_EQ(std::system(step.then.c_str()), 0);
    }
  }
  EXPECT_EQ(Read("paper.old"), "one");
}

TEST_F(PosixPrinterTest, ANamedPipeNobodyReadsIsNotReadyAndNothingBlocks) {
  const std::string pipe = dir_ + "/lp";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  PosixPrinter printer = Printer(pipe);
  // The non-blocking open of a pipe without a reader fails at once with ENXIO; a blocking one
  // would wait here for a reader.
  printer.OpenAtStart();  // must return
  EXPECT_FALSE(printer.Write(" "));
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(printer.Write(" x"));
  EXPECT_TRUE(printer.EndJob());
  char got[8] = {};
  // Exactly 2 bytes: the failed write before the reader came left nothing behind in the pipe.
  EXPECT_EQ(::read(reader, got, sizeof got), 2);
  EXPECT_EQ(std::string(got, 2), " x");
  ::close(reader);
}

// A command that fails is not ready when it fails before it took the test
// write, and fails the job when it fails after; its status is told, and
// the last line it wrote on standard error is kept for the user, read
// without waiting for the end of a pipe that something else still holds.
TEST_F(PosixPrinterTest, ACommandThatFailsIsAPrinterFailure) {
  // `ready` is what the first write must return and `job_ok` what EndJob must return. The two
  // texts are looked for as parts of the real ones, since the shell puts its own words around
  // them.
  const struct {
    const char* what;
    std::string command;
    bool ready;
    bool job_ok;
    std::string failure;
    std::string error_line;
  } cases[] = {
      {"not found", "|/no/such/spooler", false, false, "status 127", "/no/such/spooler"},
      {"exits non-zero at once",
       "|echo first >&2; echo 'lp: Fejl - ingen kø' >&2; echo >&2; exit 3", false, false,
       "status 3", "lp: Fejl - ingen kø"},
      {"fails after taking the job", "|cat > /dev/null; printf 'no paper\\r\\n' >&2; exit 4", true,
       false, "status 4", "no paper"},
      {"killed", "|cat > /dev/null; kill -9 $$", true, false, "signal 9", ""},
      {"a child outside its group holds the pipe",
       Command("setsid sh -c 'echo $$ > escaped; exec sleep 30' & cat > /dev/null; "
               "echo gone >&2; exit 5"),
       true, false, "status 5", "gone"},
      {"succeeds", Command("cat > job"), true, true, "", ""},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    PosixPrinter printer = Printer(c.command);
    printer.OpenAtStart();
    // A command that fails at once can be noticed in two ways: the write meets a closed pipe, or
    // the byte goes in and JobStarted finds the command ended. Both pass through FinishJob, so the
    // status text is the same.
    ASSERT_EQ(printer.Write(" "), c.ready) << c.what;
    if (c.ready) {
      EXPECT_TRUE(printer.Write("listing\r\n")) << c.what;
      EXPECT_EQ(printer.EndJob(), c.job_ok) << c.what;
    }
    // An empty expected text is found in any string, so this check says nothing for the case that
    // succeeds.
    EXPECT_NE(printer.Failure().find(c.failure), std::string::npos)
        << c.what << ": " << printer.Failure();
    if (c.error_line.empty()) {
      EXPECT_EQ(printer.ErrorLine(), "") << c.what;
    } else {
      EXPECT_NE(printer.ErrorLine().find(Utf8ToCp865(c.error_line)), std::string::npos)
          << c.what << ": " << printer.ErrorLine();
    }
    // Measured in real time: a printer that read standard error to its end would wait for the
    // escaped child's sleep of 30 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
  }
  EXPECT_EQ(Read("job"), " listing\r\n");
  // setsid took this child out of the job's group, so the group's signals do not reach it and the
  // test has to end it itself.
  if (const int escaped = std::atoi(Read("escaped").c_str()); escaped > 0) ::kill(escaped, SIGKILL);
}

// A command that takes nothing, neither bytes nor its end, for the stall
// limit fails the job and is ended with whatever it started, SIGKILL
// following an ignored SIGTERM after the grace; the wait is told about
// once a second meanwhile.
TEST_F(PosixPrinterTest, ACommandThatTakesNothingIsEndedAtTheStallLimit) {
  constexpr int64_t kLimitMs = kPrinterStallLimitMs;
  // Has to agree with the grace in the printer's source, which is local to that file.
  constexpr int64_t kGraceMs = 2000;
  const std::string big(1 << 20, 'x');  // more than a pipe holds
  const struct {
    const char* what;
    std::string command;
    std::string listing;
    int64_t at_least_ms;
    bool write_ok;
  } cases[] = {
      {"never ends, and left a child", "sleep 100 & echo $! > pid; exec sleep 100", "small",
       kLimitMs, true},
      {"ignores SIGTERM", "trap '' TERM; echo $$ > pid; sleep 100; sleep 100", "small",
       kLimitMs + kGraceMs, true},
      {"stops reading", "echo $$ > pid; exec sleep 100", big, kLimitMs, false},
  };
  // The pid file of the case before is removed first, or WaitForFile would be content with the old
  // process id.
  for (const auto& c : cases) {
    ::unlink((dir_ + "/pid").c_str());
    PosixPrinter printer = Printer(Command(c.command));
    std::vector<int64_t> notices;
    printer.SetWaitNotice([&](int64_t idle_ms) { notices.push_back(idle_ms); });
    // Nobody reads the byte, yet this succeeds: JobStarted takes a command still alive after its
    // 1000 ms for a running one. It gives no wait notices, so the count below covers the listing
    // alone.
    ASSERT_TRUE(printer.Write(" ")) << c.what;
    // Virtual time can pass the limit before the shell has really run, so the process id must be
    // on disk before the stall begins.
    WaitForFile("pid");
    const int64_t start = clock_.NowMs();
    // A small listing fits in the pipe and the stall comes in EndJob. The big one fills the pipe
    // and stalls here, and Write ends the job itself.
    const bool written = printer.Write(c.listing);
    EXPECT_EQ(written, c.write_ok) << c.what;
    if (written) {
      EXPECT_FALSE(printer.EndJob()) << c.what;
    }
    const int64_t took = clock_.NowMs() - start;
    EXPECT_GE(took, c.at_least_ms) << c.what;
    EXPECT_LE(took, kLimitMs + kGraceMs + 500) << c.what;
    EXPECT_FALSE(printer.Failure().empty()) << c.what;
    EXPECT_TRUE(Gone("pid")) << c.what;
    // Fatal, so that front() and back() are not called on an empty list. Notices come when the
    // idle time passes into another whole second, hence the first at 1000 ms or later.
    ASSERT_GE(notices.size(), 29u) << c.what;
    EXPECT_LE(notices.size(), 31u) << c.what;
    EXPECT_GE(notices.front(), 1000) << c.what;
    EXPECT_GE(notices.back(), kLimitMs - 1000) << c.what;
  }
}

// What a job leaves running when it ends gets SIGTERM, and SIGKILL after
// the grace if it ignores that; the job itself has ended well.
TEST_F(PosixPrinterTest, ChildrenAJobLeavesAreEnded) {
  constexpr int64_t kGraceMs = 2000;
  const struct {
    const char* what;
    std::string command;
    bool ignores_term;
    bool printer_ends_first;  // the run ends with the job still open
  } cases[] = {
      {"left running", "sleep 99 & echo $! > pid; cat > /dev/null; exit 0", false, false},
      {"ignores SIGTERM",
       "sh -c \"trap '' TERM; echo \\$\\$ > pid; exec sleep 99\" & cat > /dev/null; exit 0", true,
       false},
      {"the run ends first", "sleep 99 & echo $! > pid; cat > /dev/null; exec sleep 99", false,
       true},
  };
  for (const auto& c : cases) {
    ::unlink((dir_ + "/pid").c_str());
    // Held in an optional so that one case can destroy the printer at a chosen moment; emplace
    // builds it in place, since it cannot be moved.
    std::optional<PosixPrinter> printer;
    PrinterSettings settings;
    settings.printer = Command(c.command);
    VirtualWaitClock& clock = clock_;
    printer.emplace(settings, clock);
    ASSERT_TRUE(printer->Write(" listing\r\n")) << c.what;
    WaitForFile("pid");
    const int64_t start = clock.NowMs();
    // Destroying the printer closes the job's input, allows about 200 ms and then ends the group.
    // In that case the command goes on to another sleep after its input ends, so it has to be
    // stopped by signal.
    if (c.printer_ends_first) printer.reset();
    else EXPECT_TRUE(printer->EndJob()) << c.what << ": " << printer->Failure();
    const int64_t took = clock.NowMs() - start;
    // The grace is spent in full just when something ignores SIGTERM; otherwise the wait ends as
    // soon as the group has gone.
    if (c.ignores_term) {
      EXPECT_GE(took, kGraceMs) << c.what;
    } else {
      EXPECT_LT(took, kGraceMs) << c.what;
    }
    EXPECT_LT(took, kGraceMs + 1000) << c.what;
    EXPECT_TRUE(Gone("pid")) << c.what;
  }
}

// Code page 865 as it is, or UTF-8 with line ends and form feeds kept, to
// a command and to a file alike.
TEST_F(PosixPrinterTest, TheCharsetSettingChoosesTheBytes) {
  // Stands byte for byte against the UTF-8 text below: 0x92 for Æ, and the control byte 0x01 for
  // the glyph ☺, while CR, LF and form feed stay themselves.
  const std::string listing = "\x92\x9d\x8f \x91\x9b\x86\x01\r\n\f";
  const std::string utf8 = "ÆØÅ æøå☺\r\n\f";
  const struct {
    const char* charset;
    std::string expected;
  } cases[] = {{"", listing}, {"cp865", listing}, {"utf-8", utf8}, {"UTF8", utf8}};
  for (const auto& c : cases) {
    // The output is removed before each run because a path is opened in append mode, and the
    // listings would otherwise pile up.
    for (const std::string& setting : {Command("cat > out"), dir_ + "/out"}) {
      ::unlink((dir_ + "/out").c_str());
      PosixPrinter printer = Printer(setting, c.charset);
      printer.OpenAtStart();
      EXPECT_TRUE(printer.Write(listing)) << c.charset << " " << setting;
      EXPECT_TRUE(printer.EndJob()) << c.charset << " " << setting;
      EXPECT_EQ(Read("out"), c.expected) << c.charset << " " << setting;
    }
  }
  // An unknown charset is refused in Open before any shell is started, so the write fails with the
  // setting's own message.
  PosixPrinter printer = Printer(Command("cat > out"), "latin1");
  EXPECT_FALSE(printer.Write(" "));
  EXPECT_EQ(printer.ErrorLine(), "VIMO_PRINTER_CHARSET skal være utf-8 eller cp865"_cp);
}

// The print system through stand-ins for lp and lpstat, alone on PATH:
// each records how it was called.
class PrintSystemTest : public PosixPrinterTest {
 protected:
  PrintSystemTest() {
    const char* path = std::getenv("PATH");
    // Copied into a string at once, because setenv below may invalidate the pointer getenv
    // returned.
    path_before_ = path ? path : "";
    ::mkdir((dir_ + "/bin").c_str(), 0755);
    // With this one directory on PATH, the machine's own lp cannot be reached. It also hides cat
    // and sleep, so the scripts call those by full path.
    setenv("PATH", (dir_ + "/bin").c_str(), 1);
    for (const char* name : {"CUPS_SERVER", "LPDEST", "PRINTER"}) {
      const char* value = std::getenv(name);
      // An unset variable is kept as nullopt, apart from one set to nothing, so the destructor can
      // unset it again.
      environment_before_.emplace_back(name,
                                       value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  // Runs before the base destructor, whose rm command needs the old PATH to be found.
  ~PrintSystemTest() override {
    setenv("PATH", path_before_.c_str(), 1);
    for (const auto& [name, value] : environment_before_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

  void Script(const std::string& name, const std::string& body) {
    const std::string path = dir_ + "/bin/" + name;
    // The stream is a temporary, closed at the end of this statement, so the script is completely
    // written before anything runs it.
    std::ofstream(path) << "#!/bin/sh\ncd '" << dir_ << "'\n" << body;
    ::chmod(path.c_str(), 0755);
  }
  // lpstat answering `answer` (under LC_ALL=C only), after `delay` seconds.
  void Lpstat(const std::string& answer, const std::string& delay = "0") {
    // Calls are appended, one line each, so the log also counts them. Without LC_ALL=C the script
    // answers in Danish, which the printer's search for the English prefix does not accept. The
    // answer goes between single quotes and so may not contain one.
    Script("lpstat",
           "echo \"$*\" >> lpstat.calls\n"
           "[ \"$LC_ALL\" = C ] || { echo 'standarddestination: dansk'; exit 0; }\n"
           "/bin/sleep " +
               delay + "\necho '" + answer + "'\n");
  }
  // lp taking the job, or failing at once as lp does for a queue unknown.
  void Lp(bool fail = false) {
    // The arguments and environment are overwritten by each job, so they tell of the latest one.
    // The failing form exits without reading its input.
    Script("lp",
           "echo \"$*\" > lp.args\n"
           "echo \"$CUPS_SERVER|$LPDEST|$PRINTER\" > lp.environment\n" +
               std::string(fail ? "echo 'lp: The printer or class does not exist.' >&2; exit 1\n"
                                : "/bin/cat > lp.job\n"));
  }

 private:
  std::string path_before_;
  std::vector<std::pair<std::string, std::optional<std::string>>> environment_before_;
};

TEST_F(PrintSystemTest, WithNoSettingTheDefaultDestinationIsLookedUpAtEachTestWrite) {
  Lpstat("system default destination: kontor");
  Lp();
  PosixPrinter printer = Printer("");
  printer.OpenAtStart();
  EXPECT_FALSE(Exists("lpstat.calls")) << "looked up at start-up";
  for (int listing = 1; listing <= 2; ++listing) {
    ASSERT_TRUE(printer.Write(" ")) << listing << ": " << printer.ErrorLine();
    EXPECT_TRUE(printer.Write("Side 1 - \x91\x9b\x86\r\n\fSide 2\r\n")) << listing;
    EXPECT_TRUE(printer.EndJob()) << listing;
    EXPECT_EQ(Read("lp.job"), " Side 1 - æøå\r\n\fSide 2\r\n") << listing;
    EXPECT_EQ(Read("lp.args"), "-s\n") << listing;
    // One look-up per listing: the second write of a listing finds the job open and does not ask
    // again.
    EXPECT_EQ(Read("lpstat.calls"), listing == 1 ? "-d\n" : "-d\n-d\n");
  }
}

TEST_F(PrintSystemTest, WithoutADefaultDestinationNoPrinterIsConfigured) {
  constexpr std::string_view kNoPrinter = "Ingen printer: sæt VIMO_PRINTER, se man vimo"_cp;
  const struct {
    const char* what;
    std::string answer;  // empty: no lpstat at all
    std::string delay;
    int64_t at_least_ms;
  } cases[] = {
      {"none", "no system default destination", "0", 0},
      {"scheduler not running", "lpstat: No such file or directory", "0", 0},
      {"no answer within 2 s", "system default destination: kontor", "30", 2000},
      {"no lpstat", "", "0", 0},
  };
  for (const auto& c : cases) {
    ::unlink((dir_ + "/bin/lpstat").c_str());
    if (!c.answer.empty()) Lpstat(c.answer, c.delay);
    Lp();
    // Both clocks are watched. The slow lpstat sleeps 30 real seconds, but the printer gives up
    // after 2000 ms of virtual time and kills it, so little real time may pass.
    const auto real_start = std::chrono::steady_clock::now();
    const int64_t start = clock_.NowMs();
    PosixPrinter printer = Printer("");
    EXPECT_FALSE(printer.Write(" ")) << c.what;
    EXPECT_EQ(printer.ErrorLine(), kNoPrinter) << c.what;
    EXPECT_GE(clock_.NowMs() - start, c.at_least_ms) << c.what;
    EXPECT_LT(clock_.NowMs() - start, 2500) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - real_start, std::chrono::seconds(2)) << c.what;
    // A working lp is in place in each case, so its missing record shows that the printer did not
    // try it without a destination.
    EXPECT_FALSE(Exists("lp.args")) << c.what;
  }
}

TEST_F(PrintSystemTest, ACharacterDeviceAtTheDefaultPathIsThePrinter) {
  Lpstat("system default destination: kontor");
  Lp();
  PrinterSettings settings;
  // /dev/null is a character device, so it passes the printer's test for a default device; the
  // working lpstat and lp must then stay unused.
  settings.default_device = "/dev/null";
  PosixPrinter printer(settings, clock_);
  printer.OpenAtStart();
  EXPECT_TRUE(printer.Write(" listing"));
  EXPECT_TRUE(printer.EndJob());
  EXPECT_FALSE(Exists("lpstat.calls"));
  EXPECT_FALSE(Exists("lp.args"));
}

TEST_F(PrintSystemTest, AQueueByHandAndTheSettingsLpReads) {
  // These are set in the test's own environment to show that lp inherits them; the fixture's
  // destructor puts the old values back.
  setenv("CUPS_SERVER", "/run/vimo-cups.sock", 1);
  setenv("LPDEST", "lager", 1);
  setenv("PRINTER", "kontor", 1);
  Lp();
  const struct {
    const char* setting;
    std::string args;
  } cases[] = {{"cups:", "-s\n"}, {"cups:kontor", "-s -d kontor\n"}};
  for (const auto& c : cases) {
    PosixPrinter printer = Printer(c.setting, "cp865");  // the print system always gets UTF-8
    ASSERT_TRUE(printer.Write(" \x91")) << c.setting;
    EXPECT_TRUE(printer.EndJob()) << c.setting;
    EXPECT_EQ(Read("lp.args"), c.args) << c.setting;
    EXPECT_EQ(Read("lp.job"), " æ") << c.setting;
    EXPECT_EQ(Read("lp.environment"), "/run/vimo-cups.sock|lager|kontor\n") << c.setting;
  }
  EXPECT_FALSE(Exists("lpstat.calls")) << "no look-up for a queue given by hand";
}

TEST_F(PrintSystemTest, LpThatFailsOrIsMissingIsNotReadyAndSaysWhy) {
  Lp(/*fail=*/true);
  PosixPrinter failing = Printer("cups:nosuch");
  EXPECT_FALSE(failing.Write(" "));
  EXPECT_EQ(failing.ErrorLine(), "lp: The printer or class does not exist.");
  ::unlink((dir_ + "/bin/lp").c_str());
  // With the script gone, lp is nowhere on PATH and the start itself fails with ENOENT. For lp the
  // printer then names the package to install, where another program would get a general text.
  PosixPrinter missing = Printer("cups:kontor");
  EXPECT_FALSE(missing.Write(" "));
  EXPECT_EQ(missing.ErrorLine(), "lp findes ikke: installér pakken cups-client"_cp);
}

}  // namespace
}  // namespace vimo
