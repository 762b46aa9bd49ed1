#include "os/workers.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

namespace vimo {
namespace {

TEST(Workers, RunsEveryPartOnceAndWaitsForAll) {
  struct Case {
    size_t threads, parts;
  };
  for (const Case c :
       {Case{1, 0}, Case{1, 5}, Case{4, 0}, Case{4, 1}, Case{4, 3}, Case{4, 40}, Case{15, 200}}) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.parts << " parts");
    Workers workers(c.threads);
    EXPECT_GE(workers.size(), 1u);
    EXPECT_LE(workers.size(), c.threads);
    for (int pass = 0; pass < 3; ++pass) {
      const auto runs = std::make_unique<std::atomic<int>[]>(c.parts + 1);
      workers.Run(c.parts, [&](size_t p) { runs[p].fetch_add(1); });
      for (size_t p = 0; p < c.parts; ++p) ASSERT_EQ(runs[p].load(), 1) << p;
      EXPECT_EQ(runs[c.parts].load(), 0);
    }
  }
}

// Each of `parts` parts waits until all have begun, so each runs on a
// thread of its own at the same time; returns whether they all began.
bool AllAtOnce(std::atomic<size_t>& begun, size_t parts) {
  begun.fetch_add(1);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (begun.load() < parts)
    if (std::chrono::steady_clock::now() > give_up) return false;
  return true;
}

TEST(Workers, PartsRunAtOnceOnAsManyThreads) {
  Workers workers(4);
  ASSERT_EQ(workers.size(), 4u);
  std::atomic<size_t> begun{0};
  std::mutex mutex;
  std::set<pid_t> threads;
  std::atomic<bool> all{true};
  workers.Run(4, [&](size_t) {
    if (!AllAtOnce(begun, 4)) all = false;
    const std::lock_guard lock(mutex);
    threads.insert(gettid());
  });
  EXPECT_TRUE(all);
  EXPECT_EQ(threads.size(), 4u);
  EXPECT_EQ(threads.count(gettid()), 1u);  // the calling thread is one of them
}

TEST(Workers, AnExceptionIsThrownOnTheCallerOnceAllPartsHaveEnded) {
  for (const size_t threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    Workers workers(threads);
    std::atomic<int> ended{0};
    EXPECT_THROW(workers.Run(20,
                             [&](size_t p) {
                               ended.fetch_add(1);
                               if (p == 3 || p == 11) throw std::runtime_error("part");
                             }),
                 std::runtime_error);
    EXPECT_EQ(ended.load(), 20);
    // The next pass runs as any other.
    ended = 0;
    workers.Run(5, [&](size_t) { ended.fetch_add(1); });
    EXPECT_EQ(ended.load(), 5);
  }
}

volatile sig_atomic_t handled_on = 0;
void RecordThread(int) { handled_on = static_cast<sig_atomic_t>(gettid()); }

TEST(Workers, EverySignalIsBlockedInTheThreadsAndHandledOnTheCaller) {
  // SIGUSR1 is blocked on the calling thread while the parts send it: a
  // thread that did not block it would take it at once.
  struct sigaction action = {}, before_action = {};
  action.sa_handler = RecordThread;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &before_action), 0);
  sigset_t usr1, before_mask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr1, &before_mask), 0);
  handled_on = 0;

  std::vector<int> unblocked;  // signals a thread left unblocked
  std::mutex mutex;
  std::atomic<size_t> begun{0};
  {
    Workers workers(4);
    ASSERT_EQ(workers.size(), 4u);
    workers.Run(4, [&](size_t) {
      AllAtOnce(begun, 4);
      if (gettid() == getpid()) return;  // the calling thread
      sigset_t mask;
      pthread_sigmask(SIG_BLOCK, nullptr, &mask);
      const std::lock_guard lock(mutex);
      for (int s = 1; s < SIGRTMIN; ++s)
        if (s != SIGKILL && s != SIGSTOP && (s < 32 || s >= SIGRTMIN) && !sigismember(&mask, s))
          unblocked.push_back(s);
      for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        if (!sigismember(&mask, s)) unblocked.push_back(s);
      kill(getpid(), SIGUSR1);
    });
  }
  EXPECT_EQ(handled_on, 0);  // nobody could take it
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, &before_mask, nullptr), 0);
  EXPECT_EQ(handled_on, gettid());  // once unblocked, on the calling thread
  EXPECT_EQ(unblocked, std::vector<int>{});
  sigaction(SIGUSR1, &before_action, nullptr);
}

TEST(UsableProcessors, FollowTheAffinityMask) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(UsableProcessors(), static_cast<size_t>(CPU_COUNT(&before)));
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(UsableProcessors(), 1u);
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

}  // namespace
}  // namespace vimo
