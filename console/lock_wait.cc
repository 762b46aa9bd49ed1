#include "console/lock_wait.h"

#include <algorithm>
#include <deque>

#include "console/key_codes.h"
#include "console/platform.h"
#include "console/row_notice.h"
#include "os/cp865.h"
#include "os/run_error.h"

namespace vimo {
namespace {

// Acts on the keys typed while a lock is waited for; `extended` carries an
// extended key's 0 to its scan code.
void TakeKeysTypedMeanwhile(Platform& p, const std::deque<KeyByte>& typed, bool& extended) {
  for (const KeyByte& typed_key : typed) {
    if (!typed_key.has_byte) continue;  // a character with no byte of its own
    const uint8_t key = typed_key.byte;
    if (extended) {
      extended = false;
      if (key == kScanAltQ) EndRun(0);
    } else if (key == kKeyExtended) {
      extended = true;
    } else if (key == kKeyEscape) {
      // What was typed for the command goes with it.
      p.keys.clear();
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
