// RecordFile over the real directory, where the file system's own limits
// meet its writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "os/posix_disk.h"
#include "os/run_error.h"
#include "records/record_file.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

// A fresh directory to work in, the current one for the scope.
class Directory {
 public:
  Directory() {
    char dir[] = "/tmp/vimo-record-file-XXXXXX";
    root_ = ::mkdtemp(dir);
    old_cwd_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(::chdir(root_.c_str()), 0);
  }
  ~Directory() {
    EXPECT_EQ(::fchdir(old_cwd_), 0);
    ::close(old_cwd_);
    EXPECT_EQ(std::system(("rm -rf '" + root_ + "'").c_str()), 0);
  }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(root_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::string root_;
  int old_cwd_ = -1;
};

// Under a file-size limit (SIGXFSZ ignored, as the terminal does) a card
// that does not fit ends the run with 101 and is taken back whole: the file
// keeps its length, and a card rewritten across the limit keeps its bytes.
TEST(RecordFileOnPosixDisk, FileSizeLimitLeavesNoPartOfACard) {
  constexpr int kLimit = 8192;
  constexpr int kCard = 95;
  std::string cards;
  for (int i = 0; i < 100; ++i) cards += std::string(kCard, static_cast<char>('A' + i % 26));
  const Directory dir;
  dir.Put("near.dat", cards.substr(0, 86 * kCard));  // 8170 bytes: 22 left
  dir.Put("over.dat", cards);                        // made before the limit
  const struct {
    const char* name;
    int64_t card;  // -1: append
  } cases[] = {{"near.dat", -1}, {"over.dat", 86}, {"over.dat", 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.card));
    const std::string before = dir.Read(c.name);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit = {kLimit, kLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
      VirtualConsole vc;
      PosixDisk disk;
      RecordFile file;
      file.Bind({&disk, vc.Directory().lock_waiter}, c.name);
      if (file.OpenRecordFile(kCard)) _exit(1);
      const std::string card(kCard, 'z');
      const RunResult r = vc.Run([&] {
        if (c.card < 0) {
          (void)file.AppendRecord(card.data());
        } else {
          const std::string shown = before.substr(static_cast<size_t>(c.card) * kCard, kCard);
          (void)file.RewriteRecord(c.card, shown.data(), card.data());
        }
      });
      _exit(r.ended ? r.exit_code : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), kDiskWriteError);
    EXPECT_EQ(dir.Read(c.name), before);
  }
}

}  // namespace
}  // namespace vimo
