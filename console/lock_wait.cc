#include "console/lock_wait.h"

#include <algorithm>
#include <cstddef>
#include <deque>

#include "console/key_codes.h"
#include "console/platform.h"
#include "console/row_notice.h"
#include "os/cp865.h"
#include "os/run_error.h"

namespace vimo {
namespace {

// Acts on the keys typed while a lock is waited for; `extended` carries an
// extended key's 0 to its scan code. ALT-Q is ALT-Q also as ESC and q; any
// other ALT key that came as ESC and a character is Escape, then that
// character.
void TakeKeysTypedMeanwhile(Platform& p, std::deque<KeyByte>& typed, bool& extended) {
  static constexpr uint8_t kAltQ[] = {kScanAltQ};
  for (size_t i = 0; i < typed.size(); ++i) {
    SettleEscapedAltKey(typed, i, kAltQ);
    if (!typed[i].has_byte) continue;  // a character with no byte of its own
    const uint8_t key = typed[i].byte;
    if (extended) {
      extended = false;
      if (key == kScanAltQ) EndRun(0);
    } else if (key == kKeyExtended) {
      extended = true;
    } else if (key == kKeyEscape) {
      // What was typed for the command goes with it; what was typed after
      // the Escape is for the main menu.
      p.keys.assign(typed.begin() + static_cast<std::ptrdiff_t>(i) + 1, typed.end());
      p.line.clear();
      p.line_position = 0;
      p.has_line = false;
      throw CommandAbandoned{};
    } else if (key == kScanAltQ) {
      EndRun(0);
    }
  }
  p.keys.insert(p.keys.end(), typed.begin(), typed.end());
}

class ConsoleWaiter : public LockWaiter {
 public:
  TryLockResult Await(const std::function<TryLockResult()>& try_lock) override {
    TryLockResult result = try_lock();
    if (result != TryLockResult::kBusy) return result;
    Platform& p = CurrentPlatform();
    Backend& backend = *p.backend;
    const int64_t start = backend.MonotonicMs();
    ScopedNotice notice;  // taken down however the wait ends
    bool extended = false;
    while (result == TryLockResult::kBusy) {
      const int64_t waited = backend.MonotonicMs() - start;
      if (!notice.posted() && waited >= kLockNoticeAfterMs)
        notice.Post("Filen er låst af et andet program - Esc: fortryd"_cp);
      PresentScreen();
      const int64_t until_notice = notice.posted() ? kLockRetryMs : kLockNoticeAfterMs - waited;
      std::deque<KeyByte> typed;
      backend.WaitForKeys(static_cast<int>(std::min<int64_t>(kLockRetryMs, until_notice)), typed);
      TakeKeysTypedMeanwhile(p, typed, extended);
      result = try_lock();
    }
    if (notice.posted()) {
      notice.TakeDown();
      PresentScreen();  // the row as it was
    }
    return result;
  }
};

}  // namespace

LockWaiter& ConsoleLockWaiter() {
  static ConsoleWaiter waiter;
  return waiter;
}

bool WaitForLock(DiskFile& file, uint64_t offset, uint64_t length, bool exclusive) {
  return AwaitLock(file, offset, length, exclusive, ConsoleLockWaiter()) == TryLockResult::kHeld;
}

}  // namespace vimo
