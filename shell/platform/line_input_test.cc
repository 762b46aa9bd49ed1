/*
 * Drives the line reader with scripted keys on a virtual console and checks what comes back.
 * ReadLine and ReadAnswer each use up a whole typed line, while ReadInteger, ReadReal and ReadText
 * leave the rest of it for the next read. FinishLine ends such a line, so the reads after it start
 * on new typing.
 */
#include "shell/platform/line_input.h"

#include <gtest/gtest.h>

#include "shell/platform/console.h"
#include "shell/testing/virtual_console.h"

namespace vimo {
namespace {

TEST(LineInput, EchoesAtTheCursorAndEndsOnTheNextRow) {
  VirtualConsole vc;
  vc.Line("Hansen");
  std::string text;
  ASSERT_FALSE(vc.Run([&] {
                   MoveCursor(25, 9);
                   text = ReadLine(30);
                 }).script_exhausted);
  EXPECT_EQ(text, "Hansen");
  EXPECT_EQ(vc.Text(25, 9, 6), "Hansen");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 10);
}

TEST(LineInput, BackspaceEscapeAndExtendedKeysWhileTyping) {
  VirtualConsole vc;
  // Escape drops the "abd" typed so far; then "xy", Backspace and "z" leave "xz".
  vc.Type("abc").Key(8).Type("d").Extended(scan::kF1).Escape().Type("xy").Key(8).Type("z").Enter();
  std::string text;
  vc.Run([&] {
    MoveCursor(1, 1);
    text = ReadLine(30);
  });
  EXPECT_EQ(text, "xz");
  EXPECT_EQ(vc.RowText(1), "xz");
}

TEST(LineInput, KeepsTheCapacityAndAtMost126Characters) {
  VirtualConsole vc;
  // The four characters over 126 are lost, not kept for the second read, which gets the first 14
  // of its own 20 digits.
  vc.Line(std::string(130, 'a')).Line("12345678901234567890");
  std::string whole, kept;
  vc.Run([&] {
    whole = ReadLine(200);
    kept = ReadLine(14);
  });
  EXPECT_EQ(whole.size(), 126u);
  EXPECT_EQ(kept, "12345678901234");
}

TEST(LineInput, ControlBytesAreNotTyped) {
  VirtualConsole vc;
  vc.Key(1).Key(9).Key(127).Type("æ").Enter();
  std::string text;
  vc.Run([&] { text = ReadLine(10); });
  EXPECT_EQ(text, "\x91");
}

TEST(LineInput, AnswerIsTheFirstCharacterOrTheLineEnd) {
  VirtualConsole vc;
  vc.Line("ja").Line("").Line(" j");
  std::vector<uint8_t> answers;
  vc.Run([&] {
    for (int i = 0; i < 3; ++i) answers.push_back(ReadAnswer());
  });
  // The "a" of "ja" is thrown away, an empty line answers 13, and a leading blank counts as the
  // answer.
  EXPECT_EQ(answers, (std::vector<uint8_t>{'j', 13, ' '}));
}

TEST(LineInput, NumberSkipsBlanksAndEmptyLines) {
  VirtualConsole vc;
  vc.Line("").Line("   ").Line("  42 rest");
  int64_t value = 0;
  bool ok = false;
  vc.Run([&] {
    ok = ReadInteger(&value);
    FinishLine();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(vc.keys_left(), 0u);
}

TEST(LineInput, FailedNumberLeavesTheRestOfTheLine) {
  VirtualConsole vc;
  // The failed read uses up "abc" only, so the second read finds "1e2" and gives 100.
  vc.Line("abc 1e2").Line("7");
  double first = 0, second = 0, third = 0;
  bool ok1 = true, ok2 = false, ok3 = false;
  vc.Run([&] {
    ok1 = ReadReal(&first);
    ok2 = ReadReal(&second);  // the rest of the same line, no new typing
    FinishLine();
    ok3 = ReadReal(&third);
  });
  EXPECT_FALSE(ok1);
  EXPECT_TRUE(ok2);
  EXPECT_EQ(second, 100);
  EXPECT_TRUE(ok3);
  EXPECT_EQ(third, 7);
}

TEST(LineInput, TextReadStopsAtCapacityAndLeavesTheRest) {
  VirtualConsole vc;
  vc.Line("abcdef");
  std::string a, b;
  vc.Run([&] {
    a = ReadText(2);
    b = ReadText(10);
  });
  EXPECT_EQ(a, "ab");
  EXPECT_EQ(b, "cdef");
}

TEST(LineInput, ARunOutScriptIsReported) {
  VirtualConsole vc;
  vc.Type("abc");
  EXPECT_TRUE(vc.Run([] { ReadLine(10); }).script_exhausted);
}

}  // namespace
}  // namespace vimo
