#include "shell/pause_screen.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "console/console.h"
#include "shell/main_loop.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

struct Frame {
  int column, row, colour;  // where the name stood, 0 if the screen showed anything else
  bool operator==(const Frame&) const = default;
};

// Records what the screen shows at every wait: the pause screen waits while
// its text is up. After `stop_after` frames the routine is stopped as if the
// script had run out.
class RecordingConsole : public VirtualConsole {
 public:
  std::vector<Frame> frames;
  size_t stop_after = SIZE_MAX;

  void Sleep(int ms) override {
    frames.push_back(Shown());
    VirtualConsole::Sleep(ms);
    if (frames.size() >= stop_after) throw ScriptExhausted{};
  }

  int Starts() const {
    int n = 0;
    for (const Frame& f : frames) n += f.column == 2 && f.row == 1;
    return n;
  }

 private:
  Frame Shown() const {
    int marks = 0;
    Frame first{0, 0, 0};
    for (int row = 1; row <= kScreenRows; ++row)
      for (int column = 1; column <= kScreenColumns; ++column) {
        const Cell& cell = CellAt(column, row);
        if (cell.bg != 0) return {0, 0, 0};
        if (cell.ch == ' ') continue;
        if (marks++ == 0) first = {column, row, cell.fg};
      }
    if (marks != 12 || Text(first.column, first.row, 13) != "VIMO Vizevuri") return {0, 0, 0};
    return first;
  }
};

// The colours the screen draws: one RandomBelow(14) + 1 per sweep, from the
// generator seeded at 10:00:00.00, the time every test console starts at.
// It runs on a console of its own, so no other may be alive.
std::vector<int> SweepColours(int sweeps) {
  VirtualConsole vc;
  SeedRandom();
  std::vector<int> colours;
  colours.reserve(static_cast<size_t>(sweeps));
  for (int i = 0; i < sweeps; ++i) colours.push_back(RandomBelow(14) + 1);
  return colours;
}

TEST(PauseScreen, FirstSweepThenTheKeyTestAtItsEnd) {
  std::vector<Frame> frames;
  {
    RecordingConsole vc;
    // The key comes 10 ms after the 66th step: only the test after the sweep
    // can see it.
    vc.Idle(66 * 300 + 10).Key('x');
    const RunResult r = vc.Run([] { PauseScreen(); });
    ASSERT_FALSE(r.script_exhausted);
    EXPECT_EQ(vc.waits, std::vector<int>(66, 300));
    EXPECT_EQ(vc.screen().window(), Window{});
    EXPECT_EQ(vc.ScreenText(), std::string(24, '\n'));  // left cleared
    uint8_t next = 0;
    vc.Run([&] { next = GetKey(); });
    EXPECT_EQ(next, 'x');
    frames = vc.frames;
  }
  const int colour = SweepColours(1)[0];
  ASSERT_EQ(frames.size(), 66u);
  for (int i = 0; i < 66; ++i) EXPECT_EQ(frames[i], (Frame{2 + i, 1, colour})) << i;
}

TEST(PauseScreen, RowsStepByThreeAndTheRow25SweepCarriesOnRow1) {
  constexpr int kSweeps = 11;
  std::vector<Frame> frames;
  {
    RecordingConsole vc;
    vc.Idle(1'000'000'000).Key('x');
    vc.stop_after = kSweeps * 66;
    ASSERT_TRUE(vc.Run([] { PauseScreen(); }).script_exhausted);
    frames = vc.frames;
  }
  const std::vector<int> colours = SweepColours(kSweeps);
  // Sweep by sweep: the row the sweep starts on, and the row after the first
  // step. Sweep 9 starts on row 25, moves to row 1 after its first write, and
  // the next sweep goes on from row 4.
  const int starts[kSweeps] = {1, 4, 7, 10, 13, 16, 19, 22, 25, 4, 7};
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    const int rest_row = starts[sweep] == 25 ? 1 : starts[sweep];
    for (int step = 0; step < 66; ++step) {
      const Frame expected{2 + step, step == 0 ? starts[sweep] : rest_row, colours[sweep]};
      ASSERT_EQ(frames[sweep * 66 + step], expected) << "sweep " << sweep + 1 << " step " << step;
    }
  }
  EXPECT_NE(colours, std::vector<int>(kSweeps, colours[0]));  // the table really varies
}

TEST(PauseScreen, KeyAlreadyWaitingEndsItAfterTheFirstStep) {
  const int colour = SweepColours(1)[0];  // before the console: one at a time
  RecordingConsole vc;
  SetBackground(4);
  ClearWindow();
  vc.Key('3');
  vc.Run([] { PauseScreen(); });
  EXPECT_EQ(vc.frames, (std::vector<Frame>{{2, 1, colour}}));
  EXPECT_EQ(vc.waits, std::vector<int>{300});
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      ASSERT_EQ(vc.CellAt(column, row).ch, ' ') << column << "," << row;
      ASSERT_EQ(vc.CellAt(column, row).bg, 0) << column << "," << row;
    }
  uint8_t next = 0;
  vc.Run([&] { next = GetKey(); });
  EXPECT_EQ(next, '3');
}

TEST(PauseScreen, KeyEndsItAtTheNextStep) {
  RecordingConsole vc;
  vc.Idle(1000).Key('x');
  vc.Run([] { PauseScreen(); });
  EXPECT_EQ(vc.now_ms(), 1200);  // steps end at 300, 600, 900, 1200
  EXPECT_EQ(vc.frames.size(), 4u);
}

TEST(PauseScreen, TheEndingKeyIsTheNextMenuChoice) {
  {
    // F1 ends it and starts it again; 8 then ends the menu.
    RecordingConsole vc;
    InstallDesignFiles(vc.disk);
    vc.Extended(kScanF1).Idle(1000).Extended(kScanF1).Idle(1000).Key('8');
    const RunResult r = vc.Run([] { MainLoop(); });
    EXPECT_FALSE(r.script_exhausted);
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(vc.keys_left(), 0u);
    EXPECT_EQ(vc.Starts(), 2);
  }
  {
    // 3 ends it and starts the listing, which asks for its output.
    RecordingConsole vc;
    InstallDesignFiles(vc.disk);
    vc.Extended(kScanF1).Idle(1000).Key('3');
    ASSERT_TRUE(vc.Run([] { MainLoop(); }).script_exhausted);
    EXPECT_EQ(vc.Starts(), 1);
    EXPECT_EQ(vc.Text(40, 11, 17), " tast P eller S: ");
  }
  {
    // I ends it and opens the info window.
    RecordingConsole vc;
    InstallDesignFiles(vc.disk);
    vc.Extended(kScanF1).Idle(1000).Key('I');
    ASSERT_TRUE(vc.Run([] { MainLoop(); }).script_exhausted);
    EXPECT_EQ(vc.Starts(), 1);
    EXPECT_EQ(vc.Text(17, 6, 8), "* INFO *");
  }
}

}  // namespace
}  // namespace vimo
