#include "shell/platform/posix_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace vimo {

PosixPrinter::PosixPrinter(std::string setting) {
  if (!setting.empty() && setting[0] == '|') command_ = setting.substr(1);
  else path_ = setting.empty() ? "/dev/lp0" : setting;
}

PosixPrinter::~PosixPrinter() { CloseChannel(); }

void PosixPrinter::OpenAtStart() {
  if (command_.empty()) Open();
}

bool PosixPrinter::Open() {
  if (!command_.empty()) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    // The command must not write over the full-screen display.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"/bin/sh", "-c", command_.c_str(), nullptr};
    const int spawned =
        posix_spawn(&child_, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[0]);
    if (spawned != 0) {
      ::close(pipe_fds[1]);
      child_ = -1;
      return false;
    }
    fd_ = pipe_fds[1];
    return true;
  }
  // A device is never created, and is written without blocking so that a
  // printer that is off line fails instead of hanging; a listing file is
  // created if need be.
  const bool device = path_.rfind("/dev/", 0) == 0;
  const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | (device ? O_NONBLOCK : O_CREAT);
  do {
    fd_ = ::open(path_.c_str(), flags, 0666);
  } while (fd_ < 0 && errno == EINTR);
  return fd_ >= 0;
}

void PosixPrinter::CloseChannel() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (child_ > 0) {
    while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  child_ = -1;
  in_job_ = false;
}

bool PosixPrinter::Write(std::string_view bytes) {
  if (fd_ < 0 && !Open()) return false;
  // A device that takes no bytes is given time: a moment for the first
  // write of a listing (the test whether it is ready), longer once printing.
  const int patience_ms = in_job_ ? 30000 : 1000;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd_, POLLOUT, 0};
      int ready;
      do {
        ready = ::poll(&out, 1, patience_ms);
      } while (ready < 0 && errno == EINTR);
      if (ready > 0 && !(out.revents & (POLLERR | POLLHUP))) continue;
    }
    if (w <= 0) {
      CloseChannel();
      return false;
    }
    done += static_cast<size_t>(w);
  }
  in_job_ = true;
  return true;
}

void PosixPrinter::EndJob() {
  in_job_ = false;
  if (!command_.empty()) CloseChannel();
}

}  // namespace vimo
