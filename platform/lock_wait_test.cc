#include "platform/lock_wait.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/key_codes.h"
#include "platform/platform.h"
#include "platform/run_error.h"
#include "testing/memory_disk.h"
#include "testing/virtual_console.h"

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

// The program's wait: another program holds the whole file until `release`
// ms into the wait (-1: for good); the keys are scripted by the case.
struct ConsoleWait {
  explicit ConsoleWait(int64_t release) {
    vc.disk.files["k.dat"] = "aaa";
    EXPECT_FALSE(vc.disk.Open("k.dat", /*writable=*/true, &mine));
    EXPECT_FALSE(vc.disk.Open("k.dat", /*writable=*/true, &other));
    EXPECT_EQ(other->TryLock(0, 0, /*exclusive=*/true), TryLockResult::kHeld);
    vc.disk.on_lock_wait = [this, release] {
      if (release >= 0 && vc.now_ms() >= release) other->Unlock(0, 0);
    };
    vc.on_present = [this](const ScreenModel&) {
      const std::string row = vc.PresentedRowText(24);
      if (presents++ > 0 && row != last_row) rows.push_back({vc.now_ms(), row});
      last_row = row;
    };
  }
  RunResult Wait() {
    return vc.Run([this] { held = WaitForLock(*mine, 0, 0, /*exclusive=*/false); });
  }

  VirtualConsole vc;
  std::unique_ptr<DiskFile> mine, other;
  bool held = false;
  int presents = 0;
  std::string last_row;
  std::vector<std::pair<int64_t, std::string>> rows;  // row 24 as shown, when it changed
};

const std::string kNotice = " Filen er låst af et andet program - Esc: fortryd";

TEST(WaitForLock, ANoticeAfterASecondUntilTheLockComes) {
  const struct {
    const char* what;
    int64_t release;
    std::vector<std::pair<int64_t, std::string>> rows;
  } cases[] = {
      {"before the notice", 300, {}},
      {"after it", 2000, {{1000, kNotice}, {2050, " gammel"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleWait w(c.release);
    MoveCursor(2, 24);
    Write("gammel");
    w.vc.Idle(60000).Key('x');  // no key typed meanwhile
    ASSERT_FALSE(w.Wait().ended);
    EXPECT_TRUE(w.held);
    EXPECT_EQ(w.vc.now_ms(), c.release + kLockRetryMs);  // taken at the next try
    EXPECT_EQ(w.rows, c.rows);
    EXPECT_EQ(w.vc.RowText(24), " gammel");  // the screen itself is as it was
  }
  // The notice takes the row's colours.
  ConsoleWait w(1500);
  MoveCursor(1, 24);
  SetBackground(1);
  SetTextColour(14);
  ClearToRowEnd();
  w.vc.on_present = [&](const ScreenModel& shown) {
    if (w.vc.now_ms() == 1000) {
      EXPECT_EQ(shown.At(2, 24), (Cell{'F', 14, 1}));
    }
  };
  w.vc.Idle(60000).Key('x');
  ASSERT_FALSE(w.Wait().ended);
}

TEST(WaitForLock, EscapeGivesUpAndAltQEndsTheRunOtherKeysWait) {
  {
    ConsoleWait w(-1);
    w.vc.Idle(200).Type("ab").Idle(1300).Escape().Type("c");
    bool abandoned = false;
    const RunResult r = w.vc.Run([&] {
      try {
        (void)WaitForLock(*w.mine, 0, 0, /*exclusive=*/true);
      } catch (const CommandAbandoned&) {
        abandoned = true;
      }
    });
    EXPECT_FALSE(r.ended);
    EXPECT_TRUE(abandoned);
    EXPECT_EQ(w.vc.now_ms(), 1500);
    EXPECT_TRUE(CurrentPlatform().keys.empty());  // what was typed for the command went
  }
  for (const auto& script : std::vector<std::function<void(VirtualConsole&)>>{
           [](VirtualConsole& c) { c.Idle(100).Extended(kScanAltQ); },
           [](VirtualConsole& c) { c.Idle(100).Key(16); },
       }) {
    ConsoleWait w(-1);
    script(w.vc);
    const RunResult r = w.Wait();
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.report, "");
  }
  // Other keys are kept for the next reader; an extended key's scan code is
  // not taken for Escape or ALT-Q.
  ConsoleWait w(500);
  w.vc.Idle(100).Type("x").Extended(kKeyEscape).Extended(kScanF1).Idle(60000).Key('y');
  ASSERT_FALSE(w.Wait().ended);
  EXPECT_TRUE(w.held);
  EXPECT_EQ(w.vc.now_ms(), 550);
  const std::deque<KeyByte> expected = {{'x'}, {0}, {kKeyEscape}, {0}, {kScanF1}};
  EXPECT_EQ(CurrentPlatform().keys, expected);
}

TEST(WaitForLock, AFileSystemWithoutLocksDoesNotWait) {
  ConsoleWait w(-1);
  w.vc.disk.no_locks = true;
  ASSERT_FALSE(w.Wait().ended);
  EXPECT_FALSE(w.held);
  EXPECT_EQ(w.vc.now_ms(), 0);
}

}  // namespace
}  // namespace vimo
