/*
 * Drives PosixPrinter against real files and shell commands in a fresh temporary directory, then
 * reads back what reached the disk. The cases cover appending, one command run per job, a retry
 * after a failed open, and a command that leaves its pipe without a reader. The output of a
 * command may be read only after EndJob, which waits for the command to exit.
 */
#include "shell/platform/posix_printer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace vimo {
namespace {

class PosixPrinterTest : public ::testing::Test {
 protected:
  PosixPrinterTest() {
    // A writable array, because mkdtemp replaces the X's in place.
    char dir[] = "/tmp/vimo-printer-XXXXXX";
    dir_ = mkdtemp(dir);
  }
  ~PosixPrinterTest() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string dir_;
};

TEST_F(PosixPrinterTest, AFileIsWrittenInAppendMode) {
  { std::ofstream(dir_ + "/paper") << "old\n"; }
  PosixPrinter printer(dir_ + "/paper");
  printer.OpenAtStart();
  EXPECT_TRUE(printer.Write(" "));
  EXPECT_TRUE(printer.Write(std::string("a\r\n\f\x91", 5)));
  printer.EndJob();
  // 4 bytes of old text, the space and the 5 bytes of the second write make 10; the control bytes
  // and the byte 0x91 come through unchanged.
  EXPECT_EQ(Read("paper"), std::string("old\n a\r\n\f\x91", 10));
}

TEST_F(PosixPrinterTest, EachListingIsOneJobOfTheCommand) {
  // "end" is written only after cat meets the end of its input, so it marks where a job was
  // closed.
  PosixPrinter printer("|cat >> '" + dir_ + "/jobs'; echo end >> '" + dir_ + "/jobs'");
  printer.OpenAtStart();
  for (const char* listing : {"first\n", "second\n"}) {
    EXPECT_TRUE(printer.Write(listing));
    printer.EndJob();  // waits for the command
  }
  EXPECT_EQ(Read("jobs"), "first\nend\nsecond\nend\n");
}

TEST_F(PosixPrinterTest, NotReadyWhileItCannotBeOpenedAndTriedAgainLater) {
  PosixPrinter printer(dir_ + "/missing/paper");
  printer.OpenAtStart();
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
  // The one-byte write can land in the pipe before the shell exits, so writes of 1 MiB follow,
  // more than a pipe normally holds.
  std::string big(1 << 20, 'x');
  bool ok = printer.Write(" ");
  for (int i = 0; ok && i < 8; ++i) ok = printer.Write(big);
  EXPECT_FALSE(ok);
  sigaction(SIGPIPE, &before, nullptr);
}

}  // namespace
}  // namespace vimo
