/*
 * Drives PosixPrinter against real files, a named pipe and shell commands in a temporary directory
 * made anew for each test. A listing goes through Write, whose first call doubles as the test
 * write, and then EndJob, which closes a file or waits for a command to end. What arrived is then
 * read back from disk. Commands leave their process id in a file there, so that a test can check
 * that they were really ended.
 */
#include "platform/posix_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vimo {
namespace {

class PosixPrinterTest : public ::testing::Test {
 protected:
  PosixPrinterTest() {
    char dir[] = "/tmp/vimo-printer-XXXXXX";
    dir_ = mkdtemp(dir);
    // SIGPIPE ignored, as the program has it while its terminal is open.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    // Signal handling belongs to the whole process, so the former action is kept for the
    // destructor to put back.
    sigaction(SIGPIPE, &ignore, &sigpipe_before_);
  }
  ~PosixPrinterTest() override {
    sigaction(SIGPIPE, &sigpipe_before_, nullptr);
    EXPECT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }

  // A missing file reads as an empty string, just like an empty one.
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The process whose id the command wrote to `name` has gone.
  bool Gone(const std::string& name) {
    const int pid = std::atoi(Read(name).c_str());
    // A missing or empty file gives 0, and kill with 0 would ask about the test's own process
    // group.
    if (pid <= 0) return false;
    for (int i = 0; i < 100; ++i) {  // an orphan is reaped by init
      // Only ESRCH proves the process gone; a zombie still answers until it is reaped, hence up to
      // 100 tries 10 ms apart, about a second.
      if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
      ::usleep(10000);
    }
    return false;
  }

  std::string dir_;
  struct sigaction sigpipe_before_ = {};
};

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

TEST_F(PosixPrinterTest, AFileIsWrittenInAppendMode) {
  { std::ofstream(dir_ + "/paper") << "old\n"; }
  PosixPrinter printer(dir_ + "/paper");
  printer.OpenAtStart();
  EXPECT_TRUE(printer.Write(" "));
  EXPECT_TRUE(printer.Write(std::string("a\r\n\f\x91", 5)));
  EXPECT_TRUE(printer.EndJob());
  // Four old bytes, the blank of the test write and five of the listing make 10; control codes and
  // the high byte pass unchanged.
  EXPECT_EQ(Read("paper"), std::string("old\n a\r\n\f\x91", 10));
}

TEST_F(PosixPrinterTest, EachListingIsOneJobOfTheCommand) {
  // cat runs until EndJob closes the pipe, and only then is "end" written, so one "end" after each
  // listing shows a separate process for each job.
  PosixPrinter printer("|cat >> '" + dir_ + "/jobs'; echo end >> '" + dir_ + "/jobs'");
  printer.OpenAtStart();
  for (const char* listing : {"first\n", "second\n"}) {
    EXPECT_TRUE(printer.Write(listing));
    EXPECT_TRUE(printer.EndJob());  // waits for the command
  }
  EXPECT_EQ(Read("jobs"), "first\nend\nsecond\nend\n");
}

TEST_F(PosixPrinterTest, NotReadyWhileItCannotBeOpenedAndTriedAgainLater) {
  PosixPrinter printer(dir_ + "/missing/paper");
  printer.OpenAtStart();
  // O_CREAT makes the file but not its directory, so the open fails until mkdir has run.
  EXPECT_FALSE(printer.Write(" "));
  ASSERT_EQ(::mkdir((dir_ + "/missing").c_str(), 0755), 0);
  EXPECT_TRUE(printer.Write(" "));  // the next test write opens it
  EXPECT_EQ(Read("missing/paper"), " ");
}

TEST_F(PosixPrinterTest, ACommandThatStopsReadingFails) {
  // SIGPIPE ignored, as the program has it while its terminal is open.
  struct sigaction ignore = {}, before = {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &before), 0);
  PosixPrinter printer("|exit 0");
  std::string big(1 << 20, 'x');
  bool ok = printer.Write(" ");
  // Which write fails depends on how soon the shell exits. The loop stops at the first failure,
  // because a further write would start a new command.
  for (int i = 0; ok && i < 8; ++i) ok = printer.Write(big);
  EXPECT_FALSE(ok);
  sigaction(SIGPIPE, &before, nullptr);
}

TEST_F(PosixPrinterTest, AFileIsOpenedForEachListingAtItsPath) {
  const std::string paper = dir_ + "/paper";
  PosixPrinter printer(paper);
  printer.OpenAtStart();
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
  for (const auto& step : steps) {
    EXPECT_TRUE(printer.Write(step.listing)) << step.what;
    EXPECT_TRUE(printer.EndJob()) << step.what;
    // Comparing the whole content shows that nothing of the earlier listing is there: a descriptor
    // kept open would have followed the moved file.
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
  PosixPrinter printer(pipe);
  printer.OpenAtStart();  // must return
  // A non-blocking open for writing fails on a pipe without a reader, instead of waiting for one.
  EXPECT_FALSE(printer.Write(" "));
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(printer.Write(" x"));
  // EndJob leaves a pipe open, unlike a regular file; the two bytes wait in it for the read below.
  EXPECT_TRUE(printer.EndJob());
  char got[8] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 2);
  EXPECT_EQ(std::string(got, 2), " x");
  ::close(reader);
}

// A command that fails is not ready when it fails before it took the test
// write, and fails the job when it fails after; its status is told.
TEST_F(PosixPrinterTest, ACommandThatFailsIsAPrinterFailure) {
  // The shell gives 127 for a command it cannot find. Where cat comes first, it takes the test
  // write and runs until EndJob closes the pipe, so the failure shows only there.
  const struct {
    const char* what;
    std::string command;
    bool ready;
    bool job_ok;
    std::string failure;
  } cases[] = {
      {"not found", "|/no/such/spooler", false, false, "status 127"},
      {"exits non-zero at once", "|exit 3", false, false, "status 3"},
      {"fails after taking the job", "|cat > /dev/null; exit 4", true, false, "status 4"},
      {"killed", "|cat > /dev/null; kill -9 $$", true, false, "signal 9"},
      {"succeeds", "|cat > '" + dir_ + "/job'", true, true, ""},
  };
  for (const auto& c : cases) {
    PosixPrinter printer(c.command);
    printer.OpenAtStart();
    ASSERT_EQ(printer.Write(" "), c.ready) << c.what;
    if (!c.ready) {
      EXPECT_NE(printer.Failure().find(c.failure), std::string::npos)
          << c.what << ": " << printer.Failure();
      continue;
    }
    EXPECT_TRUE(printer.Write("listing\r\n")) << c.what;
    EXPECT_EQ(printer.EndJob(), c.job_ok) << c.what;
    if (!c.failure.empty()) {
      EXPECT_NE(printer.Failure().find(c.failure), std::string::npos)
          << c.what << ": " << printer.Failure();
    }
  }
  // The test write is part of the job, hence the leading blank.
  EXPECT_EQ(Read("job"), " listing\r\n");
}

// A command that takes nothing, neither bytes nor its end, for the stall
// limit fails the job and is ended, SIGKILL following an ignored SIGTERM;
// the wait is told about once a second meanwhile.
TEST_F(PosixPrinterTest, ACommandThatTakesNothingIsEndedAtTheStallLimit) {
  constexpr int kLimitMs = 1200;
  const std::string big(1 << 20, 'x');  // more than a pipe holds
  const struct {
    const char* what;
    std::string command;
    std::string listing;
    int64_t at_most_ms;
    bool write_ok;
  } cases[] = {
      {"never ends", "|echo $$ > pid; exec sleep 100", "small", 2 * kLimitMs, true},
      {"ignores SIGTERM", "|trap '' TERM; echo $$ > pid; sleep 100; sleep 100", "small",
       2 * kLimitMs + 2500, true},
      {"stops reading", "|echo $$ > pid; exec sleep 100", big, 2 * kLimitMs, false},
  };
  for (const auto& c : cases) {
    ::unlink((dir_ + "/pid").c_str());
    // substr drops the bar so that cd can go first, which puts the relative "pid" in the test's
    // directory.
    PosixPrinter printer("|cd '" + dir_ + "' && " + c.command.substr(1), kLimitMs);
    std::vector<int64_t> notices;
    printer.SetWaitNotice([&](int64_t idle_ms) { notices.push_back(idle_ms); });
    ASSERT_TRUE(printer.Write(" ")) << c.what;
    // Timing starts after the test write, which itself waits about a second here because nobody
    // reads its byte.
    const int64_t start = NowMs();
    const bool written = printer.Write(c.listing);
    EXPECT_EQ(written, c.write_ok) << c.what;
    // A small listing fits in the pipe, so the stall shows in EndJob; the big one fills it and
    // fails in Write, which has already ended the command.
    if (written) {
      EXPECT_FALSE(printer.EndJob()) << c.what;
    }
    const int64_t took = NowMs() - start;
    EXPECT_GE(took, kLimitMs) << c.what;
    EXPECT_LE(took, c.at_most_ms) << c.what;
    EXPECT_FALSE(printer.Failure().empty()) << c.what;
    EXPECT_TRUE(Gone("pid")) << c.what;
    ASSERT_FALSE(notices.empty()) << c.what;
    // A notice comes when the idle time enters a new whole second, so a limit of 1200 ms leaves
    // room for the one at about 1000.
    EXPECT_GE(notices.back(), 1000) << c.what;
  }
}

}  // namespace
}  // namespace vimo
