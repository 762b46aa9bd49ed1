#include "platform/posix_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace vimo {
namespace {

// How long the test write waits for a command to take its byte, and for a
// device to take it at all.
constexpr int kTestPatienceMs = 1000;
// How long a command has between SIGTERM and SIGKILL.
constexpr int kTermGraceMs = 2000;

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void Pause(int ms) { ::poll(nullptr, 0, ms); }

std::string DescribeStatus(int status) {
  if (WIFSIGNALED(status))
    return "kommandoen blev stoppet af signal " + std::to_string(WTERMSIG(status));
  return "kommandoen sluttede med status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

PosixPrinter::PosixPrinter(std::string setting, int stall_limit_ms)
    : stall_limit_ms_(stall_limit_ms) {
  if (!setting.empty() && setting[0] == '|') command_ = setting.substr(1);
  else path_ = setting.empty() ? "/dev/lp0" : setting;
}

PosixPrinter::~PosixPrinter() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // A job cut off by the end of the run is not left running.
  if (child_ > 0 && !child_reaped_) {
    for (int i = 0; i < 20 && !Reap(false); ++i) Pause(10);
    if (!child_reaped_) EndCommand();
  }
}

void PosixPrinter::OpenAtStart() {
  if (!command_.empty()) return;
  struct stat st;
  if (::stat(path_.c_str(), &st) != 0 ? errno == ENOENT : S_ISREG(st.st_mode)) return;
  Open();
}

bool PosixPrinter::Open() {
  if (!command_.empty()) return StartCommand();
  // A device is never created; a listing file is created if need be.
  const bool device = path_.rfind("/dev/", 0) == 0;
  const int flags =
      O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (device ? 0 : O_CREAT);
  do {
    fd_ = ::open(path_.c_str(), flags, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) return false;
  struct stat st;
  per_listing_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  return true;
}

bool PosixPrinter::StartCommand() {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
  // The command must not write over the full-screen display.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // A group of its own, so that ending it ends whatever it started.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const char* argv[] = {"/bin/sh", "-c", command_.c_str(), nullptr};
  const int spawned = posix_spawn(&child_, "/bin/sh", &actions, &attributes,
                                  const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[0]);
  if (spawned != 0) {
    ::close(pipe_fds[1]);
    child_ = -1;
    failure_ = "kommandoen kan ikke startes";
    return false;
  }
  child_reaped_ = false;
  fd_ = pipe_fds[1];
  // Written without blocking, so that a command that reads nothing is
  // noticed and timed.
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  return true;
}

bool PosixPrinter::Reap(bool wait) {
  if (child_reaped_) return true;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(child_, &status, wait ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return false;
  child_reaped_ = true;
  child_status_ = r == child_ ? status : 0;
  return true;
}

bool PosixPrinter::CommandSucceeded() {
  return WIFEXITED(child_status_) && WEXITSTATUS(child_status_) == 0;
}

void PosixPrinter::EndCommand() {
  ::kill(-child_, SIGTERM);
  const int64_t start = NowMs();
  while (!Reap(false) && NowMs() - start < kTermGraceMs) Pause(10);
  if (!child_reaped_) {
    ::kill(-child_, SIGKILL);
    Reap(true);
  }
  ::kill(-child_, SIGKILL);  // anything of its group still there
}

bool PosixPrinter::CommandStarted() {
  const int64_t start = NowMs();
  for (;;) {
    if (Reap(false)) {
      if (CommandSucceeded()) return true;
      failure_ = DescribeStatus(child_status_);
      CloseChannel();
      return false;
    }
    int queued = 0;
    if (::ioctl(fd_, FIONREAD, &queued) == 0 && queued == 0) return true;
    // Alive, and slow to read: it is running.
    if (NowMs() - start >= kTestPatienceMs) return true;
    Pause(5);
  }
}

bool PosixPrinter::CloseChannel() {
  bool ok = true;
  if (fd_ >= 0 && ::close(fd_) != 0 && errno != EINTR) ok = false;
  fd_ = -1;
  in_job_ = false;
  if (child_ > 0) {
    const int64_t start = NowMs();
    int64_t noticed = 0;
    while (!Reap(false)) {
      const int64_t idle = NowMs() - start;
      if (idle >= stall_limit_ms_) {
        EndCommand();
        failure_ = "kommandoen sluttede ikke inden for " + std::to_string(stall_limit_ms_ / 1000) +
                   " s og blev stoppet";
        ok = false;
        break;
      }
      if (idle / 1000 != noticed / 1000) NoticeWait(idle);
      noticed = idle;
      Pause(10);
    }
    if (ok && !CommandSucceeded()) {
      failure_ = DescribeStatus(child_status_);
      ok = false;
    }
    child_ = -1;
  }
  return ok;
}

bool PosixPrinter::Write(std::string_view bytes) {
  failure_.clear();
  const bool test = !in_job_;
  if (fd_ < 0 && !Open()) return false;
  // A printer that takes no bytes is given time: a moment for the test
  // write, the stall limit once printing.
  const int patience_ms = test ? kTestPatienceMs : stall_limit_ms_;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int64_t start = NowMs();
      int64_t idle = 0;
      bool ready = false;
      while (!ready && idle < patience_ms) {
        pollfd out{fd_, POLLOUT, 0};
        const int slice = static_cast<int>(std::min<int64_t>(250, patience_ms - idle));
        const int r = ::poll(&out, 1, slice);
        if (r > 0) ready = true;
        const int64_t now_idle = NowMs() - start;
        if (!ready && now_idle / 1000 != idle / 1000) NoticeWait(now_idle);
        idle = now_idle;
      }
      if (ready) continue;  // a hang-up shows in the next write
      if (!command_.empty()) EndCommand();
      CloseChannel();
      failure_ = "printeren tog ikke imod i " + std::to_string(patience_ms / 1000) + " s";
      return false;
    }
    // The command stopped reading, or the device failed.
    const bool had_command = child_ > 0;
    const bool ended_well = CloseChannel();
    if (had_command && ended_well) failure_ = "kommandoen holdt op med at læse";
    return false;
  }
  if (test && !command_.empty() && !CommandStarted()) return false;
  in_job_ = true;
  return true;
}

bool PosixPrinter::EndJob() {
  failure_.clear();
  in_job_ = false;
  if (command_.empty() && !per_listing_) return true;
  return CloseChannel();
}

}  // namespace vimo
