// vimo-csv export over the damaged card files that every reader of the
// program is run over: the whole cards as rows, never the short tail, which
// is named on standard error; a file too long to read to its end is
// streamed, and the export ends when its reader goes. The command is the
// built vimo-csv, named by VIMO_CSV.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>

#include "testing/damaged_card_files.h"

namespace vimo {
namespace {

struct Export {
  int status = -1;  // as waitpid gives it
  std::string out, err;
};

// vimo-csv export kort.dat in the current directory. With `read_at_most`,
// standard output is a pipe of which that many bytes are read before it is
// closed; otherwise both go to files that are read after it ended.
Export RunExport(size_t read_at_most = 0) {
  Export run;
  int pipe_fds[2] = {-1, -1};
  if (read_at_most > 0 && pipe(pipe_fds) != 0) return run;
  const pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    const int out =
        read_at_most > 0 ? pipe_fds[1] : open("out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open("err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0)
      _exit(126);
    if (read_at_most > 0) close(pipe_fds[0]);
    std::signal(SIGPIPE, SIG_DFL);
    execl(VIMO_CSV, "vimo-csv", "export", "kort.dat", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (read_at_most > 0) {
    close(pipe_fds[1]);
    run.out.resize(read_at_most);
    size_t got = 0;
    for (ssize_t n; got < read_at_most &&
                    (n = read(pipe_fds[0], run.out.data() + got, read_at_most - got)) > 0;)
      got += static_cast<size_t>(n);
    run.out.resize(got);
    close(pipe_fds[0]);
  }
  waitpid(child, &run.status, 0);
  auto slurp = [](const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  if (read_at_most == 0) run.out = slurp("out");
  run.err = slurp("err");
  return run;
}

TEST(DamagedCardFiles, CsvExportGivesTheWholeCardsAsRows) {
  for (const DamagedCardFile& file : DamagedCardFiles()) {
    SCOPED_TRACE(file.what);
    const CardFileDirectory dir(file);
    const std::string header = "Navn,Felt2,Felt3,Nummer\r\n";  // no design.002 here
    if (file.sparse()) {
      const Export run = RunExport(4096);
      std::string rows = header;
      while (rows.size() < 4096) rows += ",,,0\r\n";
      EXPECT_EQ(run.out, rows.substr(0, 4096));
      // Its reader gone, the export ends: by the signal or with a failure.
      EXPECT_TRUE((WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGPIPE) ||
                  (WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1))
          << run.status;
      EXPECT_EQ(dir.Size(), file.size());
      continue;
    }
    const Export run = RunExport();
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
    std::string rows = header;
    for (const TestCard& card : file.cards)
      rows += card.name + "," + card.field2 + "," + card.field3 + "," +
              std::to_string(card.number) + "\r\n";
    EXPECT_EQ(run.out, rows);
    if (file.tail() == 0) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find("kort.dat"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(" " + std::to_string(file.tail()) + " "), std::string::npos)
          << run.err;
    }
    EXPECT_EQ(dir.Head(file.bytes.size() + 1), file.bytes);
  }
}

}  // namespace
}  // namespace vimo
