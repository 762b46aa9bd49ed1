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

int64_t RealMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The state letter of /proc/PID/stat, 0 if it cannot be read.
char StateOf(long pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char stat[512];
  const ssize_t n = ::read(fd, stat, sizeof stat - 1);
  ::close(fd);
  if (n <= 0) return 0;
  stat[n] = '\0';
  const char* after_name = std::strrchr(stat, ')');  // the name may hold anything
  char state = 0;
  if (!after_name || std::sscanf(after_name + 1, " %c", &state) != 1) return 0;
  return state;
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

bool DescendantsAsleep() {
  std::vector<long> pending;
  if (!ChildrenOf(::getpid(), pending)) return true;  // nothing to look with
  for (size_t depth = 0; !pending.empty() && depth < 64; ++depth) {
    std::vector<long> next;
    for (long pid : pending) {
      // Running, or in an uninterruptible wait that ends by itself.
      const char state = StateOf(pid);
      if (state == 'R' || state == 'D') return false;
      ChildrenOf(pid, next);
    }
    pending.swap(next);
  }
  return true;
}

VirtualWaitClock::VirtualWaitClock() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

int VirtualWaitClock::Poll(pollfd* fds, size_t count, int timeout_ms) {
  const int64_t start = RealMs();
  for (;;) {
    // Asleep first, then nothing ready: what woke after the look at the
    // processes is seen in the descriptors.
    const bool asleep = timeout_ms <= 0 || DescendantsAsleep();
    const int r = ::poll(fds, count, 0);
    if (r != 0) {
      now_ms_ += std::min<int64_t>(RealMs() - start, std::max(timeout_ms, 0));
      return r;
    }
    if (asleep || RealMs() - start >= kRealLimitMs) {
      now_ms_ += std::max(timeout_ms, 0);
      return 0;
    }
    ::poll(fds, count, 1);  // the next look, once they have had a moment
  }
}

}  // namespace vimo
