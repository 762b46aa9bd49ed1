#include "platform/lock_wait.h"

#include <algorithm>
#include <deque>

#include "platform/cp865.h"
#include "platform/key_codes.h"
#include "platform/platform.h"
#include "platform/run_error.h"

namespace vimo {
namespace {

// The screen with the notice on row 24, in the colours the row has.
ScreenModel WithLockNotice(const ScreenModel& screen) {
  ScreenModel shown = screen;
  const Cell& row = screen.At(2, 24);
  shown.SetWindow(1, 24, kScreenColumns, 24);
  shown.SetTextColour(row.fg);
  shown.SetBackground(row.bg);
  shown.ClearWindow();
  shown.MoveCursor(2, 1);
  shown.Put("Filen er låst af et andet program - Esc: fortryd"_cp);
  return shown;
}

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

}  // namespace

bool WaitForLock(DiskFile& file, uint64_t offset, uint64_t length, bool exclusive) {
  TryLockResult result = file.TryLock(offset, length, exclusive);
  if (result != TryLockResult::kBusy) return result == TryLockResult::kHeld;
  Platform& p = CurrentPlatform();
  Backend& backend = *p.backend;
  const int64_t start = backend.MonotonicMs();
  bool noticed = false;
  bool extended = false;
  while (result == TryLockResult::kBusy) {
    const int64_t waited = backend.MonotonicMs() - start;
    if (!noticed && waited >= kLockNoticeAfterMs) noticed = true;
    backend.Present(noticed ? WithLockNotice(p.screen) : p.screen);
    const int64_t until_notice = noticed ? kLockRetryMs : kLockNoticeAfterMs - waited;
    std::deque<KeyByte> typed;
    backend.WaitForKeys(static_cast<int>(std::min<int64_t>(kLockRetryMs, until_notice)), typed);
    TakeKeysTypedMeanwhile(p, typed, extended);
    result = file.TryLock(offset, length, exclusive);
  }
  if (noticed) backend.Present(p.screen);  // the row as it was
  return result == TryLockResult::kHeld;
}

TryLockResult LockWithin(DiskFile& file, uint64_t offset, uint64_t length, bool exclusive,
                         int64_t timeout_ms, WaitClock& clock) {
  const int64_t deadline = clock.NowMs() + std::max<int64_t>(timeout_ms, 0);
  for (;;) {
    const TryLockResult result = file.TryLock(offset, length, exclusive);
    if (result != TryLockResult::kBusy) return result;
    const int64_t left = deadline - clock.NowMs();
    if (left <= 0) return result;
    clock.Poll(nullptr, 0, static_cast<int>(std::min<int64_t>(left, kLockRetryMs)));
  }
}

}  // namespace vimo
