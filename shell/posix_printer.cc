/*
 * Writes listing bytes to a file, a device or the standard input of a shell command, opening the
 * channel when a write finds it closed. A failed write closes the channel, so the next Write
 * begins with Open again. A command lives for one job: EndJob closes the pipe, which ends its
 * input, and waits for it to exit. A file or device stays open between jobs.
 */
#include "shell/posix_printer.h"

#include <fcntl.h>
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
    // Close-on-exec keeps the write end out of the command; holding a copy of it, the command
    // would never see the end of its input. The copy made on descriptor 0 does not inherit the
    // flag.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    // The command must not write over the full-screen display.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"/bin/sh", "-c", command_.c_str(), nullptr};
    const int spawned = posix_spawn(&child_, "/bin/sh", &actions, nullptr,
                                    const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[0]);
    if (spawned != 0) {
      ::close(pipe_fds[1]);
      // After a failed spawn the value of child_ is not to be relied on, and CloseChannel would
      // wait for a positive one.
      child_ = -1;
      return false;
    }
    fd_ = pipe_fds[1];
    return true;
  }
  // A device is never created; a listing file is.
  const bool device = path_.rfind("/dev/", 0) == 0;
  do {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | (device ? 0 : O_CREAT),
                 0666);
  } while (fd_ < 0 && errno == EINTR);
  return fd_ >= 0;
}

void PosixPrinter::CloseChannel() {
  // The pipe must be closed before the wait: a command that reads to the end of its input would
  // otherwise never exit.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (child_ > 0) {
    while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  child_ = -1;
}

bool PosixPrinter::Write(std::string_view bytes) {
  if (fd_ < 0 && !Open()) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      CloseChannel();
      return false;
    }
    // A write may take only part: if 4 of 10 bytes go, the next call sends the remaining 6 from
    // offset 4.
    done += static_cast<size_t>(w);
  }
  return true;
}

void PosixPrinter::EndJob() {
  if (!command_.empty()) CloseChannel();
}

}  // namespace vimo
