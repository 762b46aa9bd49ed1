#include "os/lock_wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "testing/memory_disk.h"

namespace vimo {
namespace {

// A clock that moves only when slept on.
struct SleptClock {
  struct Clock : WaitClock {
    explicit Clock(SleptClock& owner) : owner(owner) {}
    int64_t NowMs() override { return owner.now; }
    int Poll(pollfd*, size_t, int timeout_ms) override {
      owner.sleeps.push_back(timeout_ms);
      owner.now += timeout_ms;
      return 0;
    }
    SleptClock& owner;
  };
  int64_t now = 0;
  std::vector<int> sleeps;
  Clock clock{*this};
};

struct LockedFile {
  LockedFile() {
    disk.files["k.dat"] = "aaa";
    EXPECT_FALSE(disk.Open("k.dat", /*writable=*/true, &mine));
    EXPECT_FALSE(disk.Open("k.dat", /*writable=*/true, &other));
  }
  MemoryDisk disk;
  std::unique_ptr<DiskFile> mine, other;
};

TEST(LockWithin, TriesEveryIntervalUntilTheDeadline) {
  LockedFile f;
  ASSERT_EQ(f.other->TryLock(0, 0, /*exclusive=*/false), TryLockResult::kHeld);
  SleptClock v;
  // A shared lock is no obstacle to another shared one.
  EXPECT_EQ(LockWithin(*f.mine, 0, 0, /*exclusive=*/false, 1000, v.clock), TryLockResult::kHeld);
  f.mine->Unlock(0, 0);
  EXPECT_EQ(LockWithin(*f.mine, 0, 0, /*exclusive=*/true, 1000, v.clock), TryLockResult::kBusy);
  EXPECT_EQ(v.now, 1000);
  EXPECT_EQ(v.sleeps, std::vector<int>(20, kLockRetryMs));
  EXPECT_EQ(f.disk.lock_waits, 21);  // at 0, 50, ..., 1000
  // No time to wait: one try.
  EXPECT_EQ(LockWithin(*f.mine, 0, 0, /*exclusive=*/true, 0, v.clock), TryLockResult::kBusy);
  EXPECT_EQ(v.now, 1000);
}

TEST(LockWithin, TakesTheLockWhenTheOtherLetsGo) {
  LockedFile f;
  ASSERT_EQ(f.other->TryLock(0, 95, /*exclusive=*/true), TryLockResult::kHeld);
  SleptClock v;
  f.disk.on_lock_wait = [&] {
    if (v.now >= 120) f.other->Unlock(0, 95);
  };
  EXPECT_EQ(LockWithin(*f.mine, 0, 0, /*exclusive=*/true, 10000, v.clock), TryLockResult::kHeld);
  EXPECT_EQ(v.now, 200);  // let go at the try at 150, taken at the next
  // The other now finds it taken.
  EXPECT_EQ(f.other->TryLock(0, 95, /*exclusive=*/false), TryLockResult::kBusy);
}

TEST(LockWithin, AFileSystemWithoutLocksIsSaidAtOnce) {
  LockedFile f;
  f.disk.no_locks = true;
  SleptClock v;
  EXPECT_EQ(LockWithin(*f.mine, 0, 0, /*exclusive=*/true, 1000, v.clock),
            TryLockResult::kUnsupported);
  EXPECT_EQ(v.now, 0);
}

TEST(LockWithin, TheSystemClockWaits) {
  LockedFile f;
  ASSERT_EQ(f.other->TryLock(0, 0, /*exclusive=*/true), TryLockResult::kHeld);
  const int64_t start = SystemWaitClock().NowMs();
  EXPECT_EQ(LockWithin(*f.mine, 0, 0, /*exclusive=*/true, 60), TryLockResult::kBusy);
  EXPECT_GE(SystemWaitClock().NowMs() - start, 60);
}

}  // namespace
}  // namespace vimo
