#include "console/console.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/key_codes.h"
#include "console/platform.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

TEST(KeyWaiting, NeverTakesTheKey) {
  VirtualConsole vc;
  vc.Key('3');
  uint8_t key = 0;
  vc.Run([&] {
    EXPECT_TRUE(KeyWaiting());
    EXPECT_TRUE(KeyWaiting());
    key = GetKey();
  });
  EXPECT_EQ(key, '3');
}

TEST(KeyWaiting, APollingLoopIsPacedAndAKeyEndsItPromptly) {
  VirtualConsole vc;
  vc.Idle(1000).Key('x');
  int polls = 0;
  vc.Run([&] {
    while (!KeyWaiting()) ++polls;
  });
  // One "no" per pacing interval: 50 a second, and the key seen when it came.
  EXPECT_EQ(polls, 1000 / kKeyPollIntervalMs);
  EXPECT_EQ(vc.now_ms(), 1000);
}

TEST(KeyWaiting, DoesNotSlowALoopThatWaitsItself) {
  VirtualConsole vc;
  vc.Idle(3000).Key('x');
  vc.Run([&] {
    for (int i = 0; i < 5; ++i) {
      WaitMs(300);
      EXPECT_FALSE(KeyWaiting());
    }
  });
  EXPECT_EQ(vc.now_ms(), 1500);
}

// "è" sent for ALT-H is a character to GetKey; GetMenuKey takes it for
// ALT-H when asked for that key. "È" (ALT-H alone) exists for GetMenuKey
// only. ALT-Q's "ñ" is a character to a menu that does not ask for ALT-Q.
TEST(GetMenuKey, TakesTheAltKeysItIsGivenAndLeavesTheRestAsGetKeyDoes) {
  constexpr uint8_t kAltH[] = {kScanAltH};
  struct Case {
    const char* what;
    bool menu;  // read with GetMenuKey(ALT-H), else GetKey
    std::vector<uint8_t> read;
  };
  const Case cases[] = {
      {"GetKey", false, {0x8A, 0xA4, 'x'}},
      {"GetMenuKey", true, {0, kScanAltH, 0, kScanAltH, 0xA4, 'x'}},
  };
  for (const Case& c : cases) {
    VirtualConsole vc;
    vc.AltAsCharacter("è", kScanAltH).AltAsCharacter("È", kScanAltH);
    vc.AltAsCharacter("ñ", kScanAltQ).Key('x');
    std::vector<uint8_t> read;
    const RunResult r = vc.Run([&] {
      while (read.size() < c.read.size()) read.push_back(c.menu ? GetMenuKey(kAltH) : GetKey());
    });
    EXPECT_FALSE(r.script_exhausted) << c.what;
    EXPECT_EQ(read, c.read) << c.what;
  }
}

// ESC and a key within the escape delay, as the terminal gives them: an
// ALT key that came so is that key only for a menu that asks for it, and
// Escape and the character everywhere else. A real ALT key (the meta bit)
// is the ALT key everywhere.
TEST(GetMenuKey, AnAltKeyThatCameAsEscapeAndACharacterIsThatKeyOnlyWhenAskedFor) {
  constexpr uint8_t kAltHAndQ[] = {kScanAltH, kScanAltQ};
  struct Case {
    const char* sent;
    std::vector<uint8_t> get_key, menu_key;
  };
  const Case cases[] = {
      {"\033h", {27, 'h'}, {0, kScanAltH}},   {"\033Q", {27, 'Q'}, {0, kScanAltQ}},
      {"\0331", {27, '1'}, {27, '1'}},        {"\033x", {27, 'x'}, {27, 'x'}},
      {"\033Å", {27, 0x8F}, {27, 0x8F}},      {"\033\r", {27, 13}, {27, 13}},
      {"\033OP", {0, kScanF1}, {0, kScanF1}}, {"\xe8", {0, kScanAltH}, {0, kScanAltH}},
  };
  for (const Case& c : cases) {
    for (const bool menu : {false, true}) {
      VirtualConsole vc;
      vc.Sent(c.sent);
      const std::vector<uint8_t>& expected = menu ? c.menu_key : c.get_key;
      std::vector<uint8_t> read;
      const RunResult r = vc.Run([&] {
        while (read.size() < expected.size())
          read.push_back(menu ? GetMenuKey(kAltHAndQ) : GetKey());
      });
      EXPECT_FALSE(r.script_exhausted) << c.sent << (menu ? " GetMenuKey" : " GetKey");
      EXPECT_EQ(read, expected) << c.sent << (menu ? " GetMenuKey" : " GetKey");
      EXPECT_TRUE(CurrentPlatform().keys.empty()) << c.sent << ": nothing more";
    }
  }
}

TEST(KeyWaiting, AKeyThatIsAnAltKeyAloneIsNoKey) {
  VirtualConsole vc;
  vc.AltAsCharacter("È", kScanAltH).Idle(100).Key('x');
  int polls = 0;
  uint8_t key = 0;
  vc.Run([&] {
    while (!KeyWaiting()) ++polls;
    key = GetKey();
  });
  EXPECT_EQ(key, 'x');
  EXPECT_EQ(polls, 100 / kKeyPollIntervalMs);
}

TEST(Console, BellIsRungNotDrawn) {
  VirtualConsole vc;
  MoveCursor(4, 5);
  Write("\aab");
  EXPECT_EQ(vc.bells, 1);
  EXPECT_EQ(vc.Text(4, 5, 2), "ab");
}

TEST(Console, StoredDataIsShownAsGlyphs) {
  VirtualConsole vc;
  SetWindow(1, 1, 3, 2);
  WriteGlyphs(std::string("\a\b\n\r", 4));
  EXPECT_EQ(vc.bells, 0);
  EXPECT_EQ(vc.CellAt(1, 1).ch, 7);
  EXPECT_EQ(vc.CellAt(3, 1).ch, 10);
  EXPECT_EQ(vc.CellAt(1, 2).ch, 13);  // wraps like any text
}

TEST(Console, CalendarAndClockFromTheBackend) {
  VirtualConsole vc;
  vc.SetClock(2027, 1, 3, 23, 59, 59);  // a Sunday
  EXPECT_EQ(ReadCalendar().weekday, 0);
  WaitMs(1500);
  const CalendarDate d = ReadCalendar();
  const ClockTime t = ReadClock();
  EXPECT_EQ(d.year, 2027);
  EXPECT_EQ(d.month, 1);
  EXPECT_EQ(d.day, 4);
  EXPECT_EQ(d.weekday, 1);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(t.hundredths, 50);
}

TEST(Console, RandomBelowStaysInRange) {
  VirtualConsole vc;
  SeedRandom();
  int seen[14] = {};
  for (int i = 0; i < 1400; ++i) {
    const int r = RandomBelow(14);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 14);
    ++seen[r];
  }
  for (int count : seen) EXPECT_GT(count, 50);
}

}  // namespace
}  // namespace vimo
