// The console of the tests: scripted keys, a virtual clock, recorded tones
// and waits, captured printer output and an in-memory directory.
//
// Constructing one starts a fresh program on it; destroying it gives back
// the program and console that were there before, so one may be made inside
// a test that has another. Keys are scripted before a
// routine runs; a key read when the script is used up throws ScriptExhausted
// instead of waiting for ever, and Run() reports it.
#ifndef VIMO_TESTING_VIRTUAL_CONSOLE_H_
#define VIMO_TESTING_VIRTUAL_CONSOLE_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/key_codes.h"
#include "console/platform.h"
#include "console/screen.h"
#include "os/printer_device.h"
#include "records/record_file.h"
#include "state/program_state.h"
#include "testing/memory_disk.h"

namespace vimo {

struct ScriptExhausted {};

class CapturedPrinter : public PrinterDevice {
 public:
  std::string output;        // every byte the printer took
  int jobs = 0;              // completed jobs
  int writes_to_fail = 0;    // the next this many writes fail (not ready)
  int64_t byte_budget = -1;  // bytes taken before every write fails; -1: no limit
  bool fail_job = false;     // EndJob fails, as a job whose command failed
  std::string error_line;    // what the printer tells the user (code page 865)
  // Called before each write with the bytes, to look at what the user sees.
  std::function<void(std::string_view)> on_write;

  bool Write(std::string_view bytes) override;
  bool EndJob() override;
  std::string Failure() const override {
    return fail_job ? "kommandoen sluttede med status 1" : "";
  }
  std::string ErrorLine() const override { return error_line; }
};

struct Tone {
  int hertz;
  int64_t start_ms, stop_ms;  // stop_ms is -1 while sounding
};

struct RunResult {
  bool ended = false;  // EndRun or a run-time error
  int exit_code = 0;
  std::string report;  // the run-time error report, empty for EndRun
  bool script_exhausted = false;
};

class VirtualConsole : public Backend {
 public:
  VirtualConsole();
  ~VirtualConsole() override;
  VirtualConsole(const VirtualConsole&) = delete;
  VirtualConsole& operator=(const VirtualConsole&) = delete;

  MemoryDisk disk;
  CapturedPrinter printer;
  // The disk, with the program's way of waiting for locks, for binding a
  // record file as the program does.
  RecordDirectory Directory();

  // --- Script -------------------------------------------------------------
  // Characters typed, given as UTF-8 and typed as code page 865.
  VirtualConsole& Type(std::string_view utf8);
  // A typed line: the characters, then Enter.
  VirtualConsole& Line(std::string_view utf8) { return Type(utf8).Enter(); }
  VirtualConsole& Key(uint8_t byte);
  VirtualConsole& Enter() { return Key(kKeyEnter); }
  VirtualConsole& Escape() { return Key(kKeyEscape); }
  // An extended key: 0, then the scan code.
  VirtualConsole& Extended(uint8_t scan_code);
  // A character that a terminal sent for the ALT key `alt_scan` (see
  // KeyByte): its code page 865 byte noted with the key, or the key alone
  // where code page 865 lacks the character.
  VirtualConsole& AltAsCharacter(std::string_view utf8, uint8_t alt_scan);
  // Bytes a UTF-8 terminal sends in one write, as the terminal's key
  // decoder gives them, the escape delay passing after them.
  VirtualConsole& Sent(std::string_view bytes);
  // The next key comes `ms` after the one before it was read.
  VirtualConsole& Idle(int64_t ms);
  // Runs `action` (another program at work, say) once the program has read
  // every key scripted before it and asks for the next.
  VirtualConsole& Then(std::function<void()> action);
  size_t keys_left() const { return script_.size(); }
  // Called before every wait for keys, before the script is looked at: a
  // long run can check the program as it goes and script keys as they are
  // needed.
  std::function<void()> before_key_wait;
  // Called with the screen at every Present.
  std::function<void(const ScreenModel&)> on_present;

  // Runs a routine of the program until it returns, ends the run, or asks
  // for a key the script does not have.
  RunResult Run(const std::function<void()>& routine);

  // --- Clock --------------------------------------------------------------
  // Sets the virtual clock; the weekday follows from the date.
  void SetClock(int year, int month, int day, int hour, int minute, int second);
  int64_t now_ms() const { return now_ms_; }

  // --- What happened ------------------------------------------------------
  std::vector<Tone> tones;
  std::vector<int> waits;  // every WaitMs, in milliseconds
  // Runs at every WaitMs, to look at the screen while the program waits.
  std::function<void(int ms)> on_wait;
  int bells = 0;
  int presents = 0;
  // The screen as last presented: what the user sees.
  ScreenModel presented;
  // Row `row` of the presented screen, without trailing blanks.
  std::string PresentedRowText(int row) const;

  // --- The screen ---------------------------------------------------------
  const ScreenModel& screen() const;
  // Row `row` (1..25) as UTF-8, all 80 columns.
  std::string Row(int row) const;
  // Row `row` without trailing blanks.
  std::string RowText(int row) const;
  // `length` cells from (column, row), as UTF-8.
  std::string Text(int column, int row, int length) const;
  // The whole screen, rows without trailing blanks, joined by newlines.
  std::string ScreenText() const;
  const Cell& CellAt(int column, int row) const;

  // --- Backend ------------------------------------------------------------
  void Present(const ScreenModel& screen) override;
  void WaitForKeys(int timeout_ms, std::deque<KeyByte>& keys) override;
  void Sleep(int ms) override;
  int64_t MonotonicMs() override { return now_ms_; }
  LocalTime Now() override;
  void Bell() override { ++bells; }
  void StartTone(int hertz) override;
  void StopTone() override;

 private:
  struct ScriptedKey {
    KeyByte key;
    int64_t delay_ms;              // after the key before it was delivered
    std::function<void()> action;  // instead of a key, when set
  };
  std::deque<ScriptedKey> script_;
  int64_t pending_delay_ms_ = 0;
  int64_t head_since_ms_ = 0;  // when the key before the head was delivered
  int64_t now_ms_ = 0;
  int64_t epoch_seconds_ = 0;  // the civil time at now_ms_ == 0, in seconds
  Platform outer_platform_;    // what was installed before this one
  ProgramState outer_state_;
};

}  // namespace vimo

#endif  // VIMO_TESTING_VIRTUAL_CONSOLE_H_
