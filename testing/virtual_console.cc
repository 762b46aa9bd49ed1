/*
 * Runs program routines against a scripted keyboard and a clock that moves only when the program
 * waits. Script calls queue keys, delays and actions in script_; WaitForKeys takes them off the
 * front, advances now_ms_ to the moment a key is due and throws ScriptExhausted when nothing is
 * left, which Run turns into a result. The constructor installs this console and the destructor
 * puts the outer one back, so nested consoles must be destroyed in reverse order.
 */
#include "testing/virtual_console.h"

#include "console/lock_wait.h"
#include "console/platform.h"
#include "os/cp865.h"
#include "os/run_error.h"
#include "state/program_state.h"
#include "terminal/key_decoder.h"

namespace vimo {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years run from March here, so that a leap day is the last day of its year: 1970-01-01 becomes
  // day 306 of 1969, and comes out as 719468 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int* year, int* month, int* day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Taking out the leap days keeps the year within 0..399: the last day of an era, 146096, gives
  // 145999 / 365 = 399, where a plain division would give 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(yoe + era * 400 + (*month <= 2));
}

}  // namespace

bool CapturedPrinter::Write(std::string_view bytes) {
  if (on_write) on_write(bytes);
  if (writes_to_fail > 0) {
    --writes_to_fail;
    return false;
  }
  // A write is taken whole or not at all, and a refused one leaves the budget alone: with 10 left,
  // 6 bytes pass, 5 are then refused and 4 still pass.
  if (byte_budget >= 0) {
    if (static_cast<int64_t>(bytes.size()) > byte_budget) return false;
    byte_budget -= static_cast<int64_t>(bytes.size());
  }
  output += bytes;
  return true;
}

bool CapturedPrinter::EndJob() {
  if (fail_job) return false;
  ++jobs;
  return true;
}

VirtualConsole::VirtualConsole()
    : outer_platform_(CurrentPlatform()), outer_state_(std::move(State)) {
  SetClock(2026, 12, 22, 10, 0, 0);
  InstallPlatform(*this, disk, printer);
  ResetProgramState();
}

VirtualConsole::~VirtualConsole() {
  State = std::move(outer_state_);  // closes what this program left open
  CurrentPlatform() = outer_platform_;
}

VirtualConsole& VirtualConsole::Type(std::string_view utf8) {
  for (char c : Utf8ToCp865(utf8)) Key(static_cast<uint8_t>(c));
  return *this;
}

VirtualConsole& VirtualConsole::Key(uint8_t byte) {
  script_.push_back({{byte}, pending_delay_ms_, nullptr});
  pending_delay_ms_ = 0;
  return *this;
}

VirtualConsole& VirtualConsole::Extended(uint8_t scan_code) {
  Key(0);
  return Key(scan_code);
}

VirtualConsole& VirtualConsole::AltAsCharacter(std::string_view utf8, uint8_t alt_scan) {
  const std::string byte = Utf8ToCp865(utf8);
  script_.push_back({{.byte = byte.empty() ? uint8_t{0} : static_cast<uint8_t>(byte[0]),
                      .has_byte = !byte.empty(),
                      .alt_scan = alt_scan},
                     pending_delay_ms_,
                     nullptr});
  pending_delay_ms_ = 0;
  return *this;
}

VirtualConsole& VirtualConsole::Sent(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  decoder.Timeout();
  std::deque<KeyByte> keys;
  decoder.TakeKeys(keys);
  for (const KeyByte& key : keys) {
    script_.push_back({key, pending_delay_ms_, nullptr});
    pending_delay_ms_ = 0;
  }
  return *this;
}

VirtualConsole& VirtualConsole::Idle(int64_t ms) {
  pending_delay_ms_ += ms;
  return *this;
}

VirtualConsole& VirtualConsole::Then(std::function<void()> action) {
  // The action has no delay of its own, and a pause set before it stays pending for the key after
  // it.
  script_.push_back({{}, 0, std::move(action)});
  return *this;
}

RunResult VirtualConsole::Run(const std::function<void()>& routine) {
  RunResult result;
  try {
    routine();
  } catch (const ProgramExit& exit) {
    result.ended = true;
    result.exit_code = exit.code;
    result.report = exit.report;
  } catch (const ScriptExhausted&) {
    result.script_exhausted = true;
  }
  return result;
}

void VirtualConsole::SetClock(int year, int month, int day, int hour, int minute, int second) {
  // now_ms_ is left alone, so pauses already being measured are not disturbed; the time passed so
  // far is subtracted instead. With now_ms_ at 2500, 2 s come off, and Now() gives the set time
  // plus 0.5 s.
  epoch_seconds_ =
      DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - now_ms_ / 1000;
}

LocalTime VirtualConsole::Now() {
  const int64_t ms = epoch_seconds_ * 1000 + now_ms_;
  // Rounds down before 1970 too, so in_day stays within 0..86399999: -1 ms falls on day -1, not
  // day 0.
  const int64_t days = (ms >= 0 ? ms : ms - 86399999) / 86400000;
  const int64_t in_day = ms - days * 86400000;
  LocalTime t;
  CivilFromDays(days, &t.year, &t.month, &t.day);
  t.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  t.hour = static_cast<int>(in_day / 3600000);
  t.minute = static_cast<int>(in_day / 60000 % 60);
  t.second = static_cast<int>(in_day / 1000 % 60);
  t.hundredths = static_cast<int>(in_day / 10 % 100);
  return t;
}

const ScreenModel& VirtualConsole::screen() const { return CurrentPlatform().screen; }

const Cell& VirtualConsole::CellAt(int column, int row) const { return screen().At(column, row); }

std::string VirtualConsole::Text(int column, int row, int length) const {
  std::string bytes;
  for (int c = column; c < column + length && c <= kScreenColumns; ++c)
    bytes += static_cast<char>(screen().At(c, row).ch);
  return Cp865ToUtf8(bytes);
}

std::string VirtualConsole::Row(int row) const { return Text(1, row, kScreenColumns); }

std::string VirtualConsole::RowText(int row) const {
  std::string text = Row(row);
  // On a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole row is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string VirtualConsole::ScreenText() const {
  std::string text;
  for (int r = 1; r <= kScreenRows; ++r) text += RowText(r) + (r < kScreenRows ? "\n" : "");
  return text;
}

void VirtualConsole::Present(const ScreenModel& screen) {
  ++presents;
  presented = screen;
  if (on_present) on_present(screen);
}

std::string VirtualConsole::PresentedRowText(int row) const {
  std::string bytes;
  for (int c = 1; c <= kScreenColumns; ++c) bytes += static_cast<char>(presented.At(c, row).ch);
  bytes.erase(bytes.find_last_not_of(' ') + 1);
  return Cp865ToUtf8(bytes);
}

void VirtualConsole::WaitForKeys(int timeout_ms, std::deque<KeyByte>& keys) {
  if (before_key_wait) before_key_wait();
  while (!script_.empty() && script_.front().action) {
    // Taken off the script before it runs, since the action may itself add keys or wait for them.
    const std::function<void()> action = std::move(script_.front().action);
    script_.pop_front();
    action();
  }
  if (script_.empty()) throw ScriptExhausted{};
  // The pause counts from the last delivery, so time spent in Sleep uses it up. With a delivery at
  // 1000, a delay of 300 and the clock at 1200, a timeout of 50 returns without keys at 1250, and
  // the next such call delivers at 1300.
  const int64_t ready_at = head_since_ms_ + script_.front().delay_ms;
  if (now_ms_ < ready_at) {
    if (timeout_ms >= 0 && now_ms_ + timeout_ms < ready_at) {
      now_ms_ += timeout_ms;
      return;
    }
    now_ms_ = ready_at;
  }
  // Everything typed ahead without a pause arrives together.
  do {
    keys.push_back(script_.front().key);
    script_.pop_front();
  } while (!script_.empty() && script_.front().delay_ms == 0 && !script_.front().action);
  head_since_ms_ = now_ms_;
}

void VirtualConsole::Sleep(int ms) {
  waits.push_back(ms);
  // Called before the clock moves, so the callback sees the time at which the wait starts.
  if (on_wait) on_wait(ms);
  now_ms_ += ms;
}

void VirtualConsole::StartTone(int hertz) { tones.push_back({hertz, now_ms_, -1}); }

void VirtualConsole::StopTone() {
  if (!tones.empty() && tones.back().stop_ms < 0) tones.back().stop_ms = now_ms_;
}

RecordDirectory VirtualConsole::Directory() { return {&disk, &ConsoleLockWaiter()}; }

}  // namespace vimo
