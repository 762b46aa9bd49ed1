#include "console/line_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/console.h"
#include "os/cp865.h"
#include "testing/virtual_console.h"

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
  vc.Type("abc").Key(kKeyBackspace).Type("d").Extended(kScanF1).Escape();
  vc.Type("xy").Key(kKeyBackspace).Type("z").Enter();
  std::string text;
  vc.Run([&] {
    MoveCursor(1, 1);
    text = ReadLine(30);
  });
  EXPECT_EQ(text, "xz");
  EXPECT_EQ(vc.RowText(1), "xz");
}

// Escape and the next key typed within the escape delay, as the terminal
// gives them: ESC and a letter or digit comes as that ALT key, which means
// nothing here, so the line is cleared and the key typed.
TEST(LineInput, AKeyTypedRightAfterEscapeIsKept) {
  const struct {
    const char* what;
    std::string sent;
    std::string text;
  } cases[] = {
      {"ESC Å (a UTF-8 character)", "Foo\033Åse\r", "Åse"},
      {"ESC A (ALT-A)", "Foo\033Ase\r", "Ase"},
      {"ESC q (ALT-Q)", "Foo\033q\r", "q"},
      {"ESC 1 (ALT-1)", "Foo\0331\r", "1"},
      {"ESC - (ALT-minus)", "Foo\033-\r", "-"},
      {"ESC O (ALT-O), then Enter", "Foo\033O\r", "O"},
      {"ESC blank", "Foo\033 x\r", " x"},
      {"ESC ESC", "Foo\033\033x\r", "x"},
      {"ESC Backspace", "Foo\033\x7fx\r", "x"},
      {"ESC Enter", "Foo\033\r", ""},
      {"an arrow key is no Escape", "Foo\033[Dx\r", "Foox"},
  };
  for (const auto& c : cases) {
    VirtualConsole vc;
    vc.Sent(c.sent);
    std::string text;
    EXPECT_FALSE(vc.Run([&] { text = ReadLine(30); }).script_exhausted) << c.what;
    EXPECT_EQ(Cp865ToUtf8(text), c.text) << c.what;
    EXPECT_EQ(vc.RowText(1), c.text) << c.what;
  }
  // The reads of numbers and answers edit the same lines.
  VirtualConsole vc;
  vc.Sent("12\03334\r").Sent("ja\033n\r");
  std::optional<int64_t> number;
  uint8_t answer = 0;
  vc.Run([&] {
    number = ReadInteger();
    FinishLine();
    answer = ReadAnswer();
  });
  EXPECT_EQ(number, std::optional<int64_t>(34));
  EXPECT_EQ(answer, 'n');
}

TEST(LineInput, KeepsTheCapacityAndAtMost126Characters) {
  VirtualConsole vc;
  vc.Line(std::string(130, 'a')).Line("12345678901234567890");
  std::string whole, kept;
  vc.Run([&] {
    whole = ReadLine(200);
    kept = ReadLine(14);
  });
  EXPECT_EQ(whole.size(), 126u);
  EXPECT_EQ(kept, "12345678901234");
}

TEST(LineInput, TabAndCtrlEnterAreNotTyped) {
  VirtualConsole vc;
  vc.Key(9).Key(10).Type("æ").Enter();
  std::string text;
  vc.Run([&] { text = ReadLine(10); });
  EXPECT_EQ(text, "\x91");
}

// The glyphs of control bytes are characters: stored as their byte and
// echoed as their glyph, without moving the cursor or ringing the bell.
TEST(LineInput, GlyphsOfControlBytesAreTypedAndEchoed) {
  VirtualConsole vc;
  vc.Type("§¶•").Key(127).Key(1).Enter();
  std::string text;
  vc.Run([&] { text = ReadLine(10); });
  EXPECT_EQ(text, "\x15\x14\x07\x7f\x01");
  EXPECT_EQ(vc.Text(1, 1, 6), "§¶•⌂☺ ");
  EXPECT_EQ(vc.bells, 0);
}

TEST(LineInput, AnswerIsTheFirstCharacterOrTheLineEnd) {
  VirtualConsole vc;
  vc.Line("ja").Line("").Line(" j");
  std::vector<uint8_t> answers;
  vc.Run([&] {
    for (int i = 0; i < 3; ++i) answers.push_back(ReadAnswer());
  });
  EXPECT_EQ(answers, (std::vector<uint8_t>{'j', 13, ' '}));
}

TEST(LineInput, NumberSkipsBlanksAndEmptyLines) {
  VirtualConsole vc;
  vc.Line("").Line("   ").Line("  42 rest");
  std::optional<int64_t> value;
  vc.Run([&] {
    value = ReadInteger();
    FinishLine();
  });
  EXPECT_EQ(value, std::optional<int64_t>(42));
  EXPECT_EQ(vc.keys_left(), 0u);
}

TEST(LineInput, FailedNumberLeavesTheRestOfTheLine) {
  VirtualConsole vc;
  vc.Line("abc 1e2").Line("7");
  std::optional<double> first = 0, second, third;
  vc.Run([&] {
    first = ReadReal();
    second = ReadReal();  // the rest of the same line, no new typing
    FinishLine();
    third = ReadReal();
  });
  EXPECT_EQ(first, std::nullopt);
  EXPECT_EQ(second, std::optional<double>(100));
  EXPECT_EQ(third, std::optional<double>(7));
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

// A character read that took the CR leaves the LF of the line end: a text
// read there is empty, never the LF, and the next character is that LF.
TEST(LineInput, TextReadInsideTheLineEndTakesNothing) {
  VirtualConsole vc;
  vc.Line("a");
  std::string text = "unread";
  uint8_t first = 0, cr = 0, lf = 0;
  vc.Run([&] {
    first = ReadChar();
    cr = ReadChar();
    text = ReadText(10);
    lf = ReadChar();
  });
  EXPECT_EQ(first, 'a');
  EXPECT_EQ(cr, 13);
  EXPECT_EQ(text, "");
  EXPECT_EQ(lf, 10);
  EXPECT_EQ(vc.keys_left(), 0u);
}

TEST(LineInput, ARunOutScriptIsReported) {
  VirtualConsole vc;
  vc.Type("abc");
  EXPECT_TRUE(vc.Run([] { ReadLine(10); }).script_exhausted);
}

}  // namespace
}  // namespace vimo
