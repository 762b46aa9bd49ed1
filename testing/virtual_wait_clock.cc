#include "testing/virtual_wait_clock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vimo {
namespace {

// A wait that sees its children busy for this long ends anyway: a test
// waits no longer.
constexpr int64_t kRealLimitMs = 5000;
// How long every descendant must stay asleep, not running once, before a
// timeout passes.
constexpr int64_t kQuietMs = 2;
// How long a process that has ended may wait for its parent (not this one)
// to collect it before the parent counts as one that never will.
constexpr int64_t kReapMs = 50;

int64_t RealMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The contents of a small /proc file, empty if it cannot be read.
std::string ReadProc(long pid, const char* file) {
  const std::string path = "/proc/" + std::to_string(pid) + "/" + file;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char text[512];
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

// The state letter of /proc/PID/stat, and its user and system time in
// ticks; state 0 if it cannot be read.
char StateOf(long pid, uint64_t* ticks) {
  const std::string stat = ReadProc(pid, "stat");
  const size_t after_name = stat.rfind(')');  // the name may hold anything
  char state = 0;
  unsigned long utime = 0, stime = 0;
  if (after_name == std::string::npos ||
      std::sscanf(stat.c_str() + after_name + 1,
                  " %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &state, &utime,
                  &stime) < 1)
    return 0;
  *ticks = utime + stime;
  return state;
}

long ParentOf(long pid) {
  const std::string stat = ReadProc(pid, "stat");
  const size_t after_name = stat.rfind(')');
  long parent = 0;
  if (after_name != std::string::npos)
    std::sscanf(stat.c_str() + after_name + 1, " %*c %ld", &parent);
  return parent;
}

// How many times `pid` has been on a CPU (/proc/PID/schedstat), or its CPU
// ticks where the kernel keeps no such count.
uint64_t RunsOf(long pid, uint64_t ticks) {
  unsigned long long run_ns = 0, wait_ns = 0, slices = 0;
  const std::string schedstat = ReadProc(pid, "schedstat");
  if (std::sscanf(schedstat.c_str(), "%llu %llu %llu", &run_ns, &wait_ns, &slices) == 3)
    return slices;
  return ticks;
}

// The children of every thread of `pid`; false when the kernel does not
// list them.
bool ChildrenOf(long pid, std::vector<long>& children) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = ::opendir(tasks.c_str());
  if (!dir) return false;
  bool listed = false;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    FILE* file = std::fopen((tasks + "/" + entry->d_name + "/children").c_str(), "r");
    if (!file) continue;
    listed = true;
    long child;
    while (std::fscanf(file, "%ld", &child) == 1) children.push_back(child);
    std::fclose(file);
  }
  ::closedir(dir);
  return listed;
}

}  // namespace

DescendantsSnapshot SnapshotDescendants() {
  DescendantsSnapshot snapshot;
  std::vector<long> pending;
  if (!ChildrenOf(::getpid(), pending)) {  // nothing to look with
    snapshot.asleep = true;
    return snapshot;
  }
  for (size_t depth = 0; !pending.empty() && depth < 64; ++depth) {
    std::vector<long> next;
    for (long pid : pending) {
      // Running, or in an uninterruptible wait that ends by itself.
      uint64_t ticks = 0;
      const char state = StateOf(pid, &ticks);
      if (state == 'R' || state == 'D') return {};
      // Ended, and its parent (a shell waiting for it, say) about to be
      // woken to collect it and go on.
      if (state == 'Z' && ParentOf(pid) != ::getpid()) snapshot.ending = true;
      snapshot.runs.emplace_back(pid, RunsOf(pid, ticks));
      ChildrenOf(pid, next);
    }
    pending.swap(next);
  }
  std::sort(snapshot.runs.begin(), snapshot.runs.end());
  snapshot.asleep = true;
  return snapshot;
}

VirtualWaitClock::VirtualWaitClock() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

int VirtualWaitClock::Poll(pollfd* fds, size_t count, int timeout_ms) {
  const int64_t start = RealMs();
  DescendantsSnapshot quiet;  // asleep since quiet_since, not run once
  int64_t quiet_since = start;
  for (;;) {
    // Asleep first, then nothing ready: what woke after the look at the
    // processes is seen in the descriptors.
    const DescendantsSnapshot now =
        timeout_ms <= 0 ? DescendantsSnapshot{true, false, {}} : SnapshotDescendants();
    const int r = ::poll(fds, count, 0);
    if (r != 0) {
      now_ms_ += std::min<int64_t>(RealMs() - start, std::max(timeout_ms, 0));
      return r;
    }
    const int64_t real = RealMs();
    if (!now.asleep || now != quiet) {
      quiet = now;
      quiet_since = real;
    }
    const int64_t needed = quiet.ending ? kReapMs : kQuietMs;
    const bool idle = timeout_ms <= 0 || (quiet.asleep && real - quiet_since >= needed);
    if (idle || real - start >= kRealLimitMs) {
      now_ms_ += std::max(timeout_ms, 0);
      return 0;
    }
    ::poll(fds, count, 1);  // the next look, once they have had a moment
  }
}

}  // namespace vimo
