// CPU used by a screen that only polls KeyWaiting(): the terminal backend
// runs over a pseudo-terminal for 10 s (or argv[1] seconds) in a child
// process, which reports its getrusage figures.
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/platform.h"
#include "os/printer_device.h"
#include "terminal/terminal.h"
#include "testing/memory_disk.h"

namespace {

// Stands in for the printer that InstallPlatform takes: it drops what it is given and reports
// success.
class NoPrinter : public vimo::PrinterDevice {
 public:
  bool Write(std::string_view) override { return true; }
  bool EndJob() override { return true; }
};

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Crosses the pipe from child to parent as raw bytes, so it must stay trivially copyable: no
// strings, no pointers.
struct Report {
  double user, system, wall;
  int64_t polls;
};

// Runs in the child, on the pseudo-terminal. If the terminal does not open, it exits before a
// report is written, and the parent's read comes up short.
Report PollKeyWaiting(double seconds) {
  std::string error;
  auto terminal = vimo::Terminal::Open(&error);
  if (!terminal) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  vimo::MemoryDisk disk;
  NoPrinter printer;
  vimo::InstallPlatform(*terminal, disk, printer);
  vimo::SetBackground(1);
  vimo::SetTextColour(14);
  vimo::ClearWindow();
  vimo::Write("Indtast \x9Bnske: ");
  vimo::KeyWaiting();  // the first frame

  // The baseline is taken after the first frame, so opening the terminal and drawing the screen
  // stay out of the figures.
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const int64_t start = terminal->MonotonicMs();
  const int64_t end = start + static_cast<int64_t>(seconds * 1000);
  int64_t polls = 0;
  // The loop itself never sleeps, so any rest between polls has to come from KeyWaiting().
  while (terminal->MonotonicMs() < end) {
    vimo::KeyWaiting();
    ++polls;
  }
  const int64_t wall = terminal->MonotonicMs() - start;
  getrusage(RUSAGE_SELF, &after);
  return {Seconds(after.ru_utime) - Seconds(before.ru_utime),
          Seconds(after.ru_stime) - Seconds(before.ru_stime), static_cast<double>(wall) / 1000.0,
          polls};
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  // The report has a channel of its own because the child's standard output is the terminal. The
  // pipe must exist before the fork for both sides to hold it.
  int report_pipe[2];
  if (pipe(report_pipe) != 0) return perror("pipe"), 1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return perror("forkpty"), 1;
  if (child == 0) {
    close(report_pipe[0]);
    setenv("TERM", "xterm-256color", 1);
    const Report r = PollKeyWaiting(seconds);
    if (write(report_pipe[1], &r, sizeof r) != sizeof r) _exit(1);
    _exit(0);
  }
  // With this copy of the write end open, the read below would wait forever for a child that died
  // without reporting.
  close(report_pipe[1]);
  // Drain the terminal's output so that the child never blocks on it.
  size_t bytes = 0;
  pollfd p{master, POLLIN, 0};
  for (;;) {
    if (poll(&p, 1, 100) > 0) {
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      // On Linux the read fails once the child's side of the terminal is closed.
      if (n <= 0) break;
      bytes += static_cast<size_t>(n);
    } else if (waitpid(child, nullptr, WNOHANG) == child) {
      break;
    }
  }
  Report r{};
  const bool got = read(report_pipe[0], &r, sizeof r) == sizeof r;
  // Reaps the child if the read ended the loop; if the loop already did, this returns at once with
  // an error.
  waitpid(child, nullptr, 0);
  if (!got) return std::fprintf(stderr, "no report from the child\n"), 1;
  // For example, 0.02 s user and 0.03 s system over 10 s make 0.5% of a core.
  const double cpu = r.user + r.system;
  std::printf("KeyWaiting() loop on the terminal backend over a pty, %.1f s:\n", r.wall);
  std::printf("  CPU: user %.3f s + system %.3f s = %.3f s = %.3f%% of one core (target < 1%%)\n",
              r.user, r.system, cpu, 100.0 * cpu / r.wall);
  std::printf("  %lld polls (%.1f per second), %zu bytes sent to the terminal\n",
              static_cast<long long>(r.polls), static_cast<double>(r.polls) / r.wall, bytes);
  return 0;
}
