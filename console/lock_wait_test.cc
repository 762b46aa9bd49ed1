#include "console/lock_wait.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/key_codes.h"
#include "console/platform.h"
#include "os/run_error.h"
#include "testing/memory_disk.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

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

// The bytes of the keys the platform keeps.
std::string KeptBytes() {
  std::string bytes;
  for (const KeyByte& key : CurrentPlatform().keys) bytes += static_cast<char>(key.byte);
  return bytes;
}

TEST(WaitForLock, EscapeGivesUpAndAltQEndsTheRunOtherKeysWait) {
  // What was typed for the command goes with it; what was typed after the
  // Escape is kept for the main menu, also where the terminal gave the two
  // as one ALT key (ESC and a character within the escape delay).
  const struct {
    std::function<void(VirtualConsole&)> escape;
    std::string kept;
  } escapes[] = {
      {[](VirtualConsole& c) { c.Escape().Type("c"); }, "c"},
      {[](VirtualConsole& c) { c.Sent("\0331"); }, "1"},
      {[](VirtualConsole& c) { c.Sent("\033Åse"); },
       "\x8F"
       "se"},
  };
  for (const auto& e : escapes) {
    ConsoleWait w(-1);
    w.vc.Idle(200).Type("ab").Idle(1300);
    e.escape(w.vc);
    bool abandoned = false;
    const RunResult r = w.vc.Run([&] {
      try {
        (void)WaitForLock(*w.mine, 0, 0, /*exclusive=*/true);
      } catch (const CommandAbandoned&) {
        abandoned = true;
      }
    });
    EXPECT_FALSE(r.ended) << e.kept;
    EXPECT_TRUE(abandoned) << e.kept;
    EXPECT_EQ(w.vc.now_ms(), 1500);
    EXPECT_EQ(KeptBytes(), e.kept);
  }
  for (const auto& script : std::vector<std::function<void(VirtualConsole&)>>{
           [](VirtualConsole& c) { c.Idle(100).Extended(kScanAltQ); },
           [](VirtualConsole& c) { c.Idle(100).Key(16); },
           [](VirtualConsole& c) { c.Idle(100).Sent("\033q"); },
           [](VirtualConsole& c) { c.Idle(100).Sent("\033Q"); },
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
