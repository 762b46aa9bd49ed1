/*
 * Spawns a command with its standard streams on pipes or /dev/null and sees it through until it is
 * reaped. Start opens the descriptors, Wait polls them, Drain empties the output pipes into
 * memory, and EndGroup signals the group, reaps the leader and closes what is left. Two flags
 * carry the state: ended_ means the leader has finished but may still be a zombie, and reaped_
 * means its pid is no longer ours, after which nothing is signalled. A descriptor of -1 is absent
 * or closed, so closing twice does no harm.
 */
#include "os/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace vimo {
namespace {

constexpr size_t kKeptBytes = 64 * 1024;  // of its output, and of its errors
// How often EndGroup looks whether the group has emptied, at most.
constexpr int kGroupCheckMaxMs = 250;

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// F_SETFL replaces the status flags, so the old ones are read first. The flag belongs to our end
// of the pipe alone; the command's end stays blocking.
void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Ours, with each of `set` ("NAME=value") in place of any entry of its name.
std::vector<std::string> Environment(const std::vector<std::string>& set) {
  std::vector<std::string> env(set);
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry = *e;
    const std::string_view name = entry.substr(0, entry.find('='));
    // The '=' must follow directly: "LANG=C" replaces our "LANG=da" but leaves "LANGUAGE=da". The
    // size test keeps the index inside `s`.
    const bool replaced = std::any_of(set.begin(), set.end(), [&](const std::string& s) {
      return s.size() > name.size() && s.compare(0, name.size(), name) == 0 &&
             s[name.size()] == '=';
    });
    if (!replaced) env.emplace_back(entry);
  }
  return env;
}

// The pointers lead into the strings' own buffers, so `strings` must outlive them unchanged. The
// closing null is how exec finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    CloseInput();
    EndGroup(0);
  }
  CloseAll();
}

bool ChildProcess::Start(const Command& command) {
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  const auto close_all = [&] {
    for (int* fds : {in, out, err}) {
      CloseFd(fds[0]);
      CloseFd(fds[1]);
    }
  };
  if (::pipe2(err, O_CLOEXEC) != 0 || (command.input && ::pipe2(in, O_CLOEXEC) != 0) ||
      (command.output && ::pipe2(out, O_CLOEXEC) != 0)) {
    // The closes may overwrite errno, which the caller is promised.
    const int error = errno;
    close_all();
    errno = error;
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (command.input) posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Nothing it writes may reach the full-screen display.
  if (command.output) posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own; and the signals the program ignores while its
  // terminal is open at their defaults again, as a command expects them.
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  // A blocked signal stays blocked across exec, so with our mask inherited the TERM from EndGroup
  // might never be delivered.
  sigemptyset(&none);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  // Group 0 means a new group whose id is the child's own pid, which is why -pid_ addresses the
  // whole group later.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);

  std::vector<std::string> argv_strings = command.argv;
  std::vector<std::string> env_strings = Environment(command.environment);
  const std::vector<char*> argv = Pointers(argv_strings);
  const std::vector<char*> envp = Pointers(env_strings);
  // posix_spawnp returns its error instead of setting errno; an empty argv gets EINVAL without a
  // spawn, there being no name to look up.
  const int spawned = argv_strings.empty() ? EINVAL
                                           : posix_spawnp(&pid_, argv[0], &actions, &attributes,
                                                          argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends must go from our side: while we held a writing end, its output would never
  // reach end of file, and while we held the reading end, writes to a dead command would not fail.
  CloseFd(in[0]);
  CloseFd(out[1]);
  CloseFd(err[1]);
  if (spawned != 0) {
    close_all();
    pid_ = -1;
    errno = spawned;
    return false;
  }
  input_fd_ = in[1];
  output_fd_ = out[0];
  error_fd_ = err[0];
  for (int fd : {input_fd_, output_fd_, error_fd_})
    if (fd >= 0) SetNonBlocking(fd);
  // Close-on-exec, as every pidfd is. Without one, the waits look every
  // 10 ms whether the leader has ended.
  pid_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  return true;
}

bool ChildProcess::CloseInput() {
  if (input_fd_ < 0) return true;
  // Linux has released the descriptor even when close gives EINTR, so it is not tried again and
  // counts as closed.
  const bool ok = ::close(input_fd_) == 0 || errno == EINTR;
  input_fd_ = -1;
  return ok;
}

void ChildProcess::CheckEnded() {
  if (ended_ || pid_ <= 0) return;
  // With WNOHANG, waitid also returns 0 when nothing has ended; the zeroed si_pid then tells the
  // two cases apart.
  siginfo_t info = {};
  int r;
  do {
    // WNOWAIT leaves the leader a zombie, which keeps its pid, and so the group id, from being
    // reused until EndGroup reaps it.
    r = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    // Reaped behind our back: its status is lost, and its group may no
    // longer be ours to signal.
    ended_ = reaped_ = true;
    return;
  }
  if (info.si_pid != pid_) return;
  ended_ = true;
  if (info.si_code == CLD_EXITED) exit_code_ = info.si_status;
  else signal_ = info.si_status;
}

bool ChildProcess::ended() {
  CheckEnded();
  return ended_;
}

void ChildProcess::ReadFrom(int& fd, std::string& into, bool keep_tail) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      const size_t got = static_cast<size_t>(n);
      if (keep_tail) {
        into.append(buffer, got);
        // Trimming only past 128 KiB saves moving the text at every read: at 132 KiB the first 68
        // KiB go and 64 KiB stay.
        if (into.size() > 2 * kKeptBytes) into.erase(0, into.size() - kKeptBytes);
      } else {
        // Past the limit the bytes are still read but dropped, so that the command never blocks on
        // a full pipe. With 65,000 bytes kept, a read of 4,096 adds 536.
        into.append(buffer, std::min(got, kKeptBytes - std::min(kKeptBytes, into.size())));
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN means empty for now. At end of file or on an error the descriptor becomes -1, so Wait
    // stops polling a pipe that would wake it at once every time.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) CloseFd(fd);
    return;
  }
}

void ChildProcess::Drain() {
  if (error_fd_ >= 0) ReadFrom(error_fd_, errors_, true);
  if (output_fd_ >= 0) ReadFrom(output_fd_, output_, false);
}

ChildProcess::Event ChildProcess::Wait(int timeout_ms, bool writable) {
  const int64_t start = clock_.NowMs();
  for (;;) {
    // Checked before the time left, so an ended leader is reported even with a timeout of 0. Later
    // calls skip this and go on collecting output from the rest of the group.
    if (!ended_) {
      CheckEnded();
      if (ended_) return Event::kEnded;
    }
    const int64_t left = timeout_ms - (clock_.NowMs() - start);
    if (left <= 0) return Event::kTimeout;
    pollfd fds[4];
    size_t count = 0;
    const auto add = [&](int fd, short events) {
      if (fd < 0) return -1;
      fds[count] = {fd, events, 0};
      return static_cast<int>(count++);
    };
    const int in = writable ? add(input_fd_, POLLOUT) : -1;
    add(error_fd_, POLLIN);
    add(output_fd_, POLLIN);
    const bool watch_end = !ended_ && pid_fd_ >= 0;
    if (watch_end) add(pid_fd_, POLLIN);
    const int slice = static_cast<int>(watch_end || ended_ ? left : std::min<int64_t>(left, 10));
    if (clock_.Poll(fds, count, slice) <= 0) continue;
    // An error or hang-up counts too; the caller's next write then meets the failure.
    if (in >= 0 && fds[in].revents != 0) return Event::kWritable;
    Drain();
  }
}

bool ChildProcess::OthersInGroup() const {
  DIR* proc = ::opendir("/proc");
  if (!proc) return false;  // nothing to look with: TERM has been sent
  bool found = false;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Skips entries that are not processes, such as "self", and the leader, whose zombie stays
    // listed until it is reaped.
    if (*end != '\0' || pid <= 0 || pid == pid_) continue;
    const std::string path = std::string("/proc/") + entry->d_name + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char stat[512];
    const ssize_t n = ::read(fd, stat, sizeof stat - 1);
    ::close(fd);
    if (n <= 0) continue;
    stat[n] = '\0';
    // "pid (name) state ppid pgrp ...": the name may hold anything.
    const char* after_name = std::strrchr(stat, ')');
    char state = 0;
    long ppid = 0, group = 0;
    if (!after_name || std::sscanf(after_name + 1, " %c %ld %ld", &state, &ppid, &group) != 3)
      continue;
    // Zombies have nothing left to end, and waiting for them could use up the whole grace time.
    if (group == pid_ && state != 'Z' && state != 'X') {
      found = true;
      break;
    }
  }
  ::closedir(proc);
  return found;
}

void ChildProcess::EndGroup(int grace_ms) {
  if (pid_ <= 0 || reaped_) return;
  ::kill(-pid_, SIGTERM);
  const int64_t start = clock_.NowMs();
  // No descriptor tells when the group empties, so /proc is searched again after 5, 10, 20 ms and
  // so on, up to kGroupCheckMaxMs.
  int slice = 5;
  for (;;) {
    CheckEnded();
    if (reaped_) break;
    if (ended_ && !OthersInGroup()) break;
    const int64_t left = grace_ms - (clock_.NowMs() - start);
    // With a grace of 0 this comes in the first round, unless the group is already empty.
    if (left <= 0) {
      ::kill(-pid_, SIGKILL);
      break;
    }
    Wait(static_cast<int>(std::min<int64_t>(left, slice)));
    slice = std::min(slice * 2, kGroupCheckMaxMs);
  }
  if (!reaped_) {
    siginfo_t info = {};
    int r;
    do {
      // Without WNOWAIT this reaps the leader and frees its pid. It may block, but the leader has
      // either ended or been sent KILL.
      r = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED);
    } while (r < 0 && errno == EINTR);
    if (r == 0 && !ended_) {
      ended_ = true;
      if (info.si_code == CLD_EXITED) exit_code_ = info.si_status;
      else signal_ = info.si_status;
    }
    reaped_ = true;
  }
  // Picks up the command's last words for LastErrorLine before the pipes close.
  Drain();
  CloseAll();
}

void ChildProcess::CloseAll() {
  CloseInput();
  CloseFd(error_fd_);
  CloseFd(output_fd_);
  CloseFd(pid_fd_);
}

std::string ChildProcess::LastErrorLine() const {
  std::string_view rest = errors_;
  while (!rest.empty()) {
    // Goes backwards a line at a time: "bad tray\r\n  \n" gives an empty line, then a blank one,
    // then "bad tray" without its '\r'. Leading blanks are kept.
    const size_t start = rest.find_last_of('\n', rest.size() - 1);
    std::string_view line = start == std::string_view::npos ? rest : rest.substr(start + 1);
    rest = start == std::string_view::npos ? std::string_view() : rest.substr(0, start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    if (line.find_first_not_of(" \t") != std::string_view::npos) return std::string(line);
  }
  return {};
}

}  // namespace vimo
