// What is read from the terminfo entries of named terminals; no terminal
// needed.
#include "terminal/terminal_setup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "terminal/terminal_terminfo.h"

namespace vimo {
namespace {

// Loads the entry, reads it and unloads it again, so that the next call starts with none loaded. A
// failure is recorded here with its reason and returned as nullopt, and the callers' ASSERT_TRUE
// then ends the test before the setup is used.
std::optional<TerminalSetup> SetupOf(const char* term) {
  // Load hands the descriptor to setupterm. The entry is looked up by name, so /dev/null will do
  // and no real terminal is needed.
  const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::string error;
  const bool loaded = terminfo::Load(term, fd, &error);
  close(fd);
  EXPECT_TRUE(loaded) << term << ": " << error;
  if (!loaded) return std::nullopt;
  std::optional<TerminalSetup> setup = ReadTerminalSetup(term, &error);
  terminfo::Unload();
  EXPECT_TRUE(setup) << term << ": " << error;
  return setup;
}

// The scan code the setup gives the terminal's string `bytes`; 0: none.
int ScanOf(const TerminalSetup& setup, const std::string& bytes) {
  for (const auto& [key, scan] : setup.keys)
    if (key == bytes) return scan;
  // No row below expects 0, so a string missing from the setup fails its comparison.
  return 0;
}

struct KeyCase {
  const char* key;
  std::string bytes;  // the terminal's string for it
  // Written as a plain number rather than a kScan constant, so that a changed constant fails the
  // test too.
  int scan;
};

// The same key differs between the two: Up is "\033OA" on xterm and "\033[A" on the console.
// Strings fixed in the program, or taken from the wrong entry, would therefore fail one of the
// lists.
TEST(TerminalSetup, KeyStringsOfXtermAndTheLinuxConsole) {
  const struct {
    const char* term;
    std::vector<KeyCase> keys;
  } kTerminals[] = {
      {"xterm",
       {{"F1", "\033OP", 59},
        {"F5", "\033[15~", 63},
        {"F10", "\033[21~", 68},
        {"F11", "\033[23~", 133},
        {"Home", "\033OH", 71},
        {"Up", "\033OA", 72},
        {"PgUp", "\033[5~", 73},
        {"Left", "\033OD", 75},
        {"Right", "\033OC", 77},
        {"End", "\033OF", 79},
        {"Down", "\033OB", 80},
        {"PgDn", "\033[6~", 81},
        {"Ins", "\033[2~", 82},
        {"Del", "\033[3~", 83},
        {"SHIFT-Tab", "\033[Z", 15}}},
      {"linux",
       {{"F1", "\033[[A", 59},
        {"F5", "\033[[E", 63},
        {"F10", "\033[21~", 68},
        {"Home", "\033[1~", 71},
        {"Up", "\033[A", 72},
        {"End", "\033[4~", 79},
        {"Del", "\033[3~", 83},
        {"SHIFT-Tab", "\033\t", 15}}},
  };
  for (const auto& terminal : kTerminals) {
    const std::optional<TerminalSetup> setup = SetupOf(terminal.term);
    ASSERT_TRUE(setup);
    for (const KeyCase& k : terminal.keys)
      EXPECT_EQ(ScanOf(*setup, k.bytes), k.scan) << terminal.term << " " << k.key;
  }
}

TEST(TerminalSetup, EveryKeyCapabilityOnce) {
  const std::optional<TerminalSetup> setup = SetupOf("xterm");
  ASSERT_TRUE(setup);
  // Equal sizes show only that the number is right. The pairs compared below show that no name and
  // no scan code stands twice in the table.
  EXPECT_EQ(setup->keys.size(), std::size(kKeyCapabilities)) << "xterm has all of them";
  for (size_t i = 0; i < std::size(kKeyCapabilities); ++i)
    for (size_t j = i + 1; j < std::size(kKeyCapabilities); ++j) {
      // STRNE compares the text of the names; EXPECT_NE would compare the pointers.
      EXPECT_STRNE(kKeyCapabilities[i].name, kKeyCapabilities[j].name);
      EXPECT_NE(kKeyCapabilities[i].scan_code, kKeyCapabilities[j].scan_code);
    }
}

// The metaSendsEscape codes are expected for the two xterm entries and not for the console, both
// at the start and in the restoring.
TEST(TerminalSetup, MarginsAndRestoreBytes) {
  const struct {
    const char* term;
    std::string start, restore;
  } kCases[] = {
      {"xterm", "\033[?7l\033[?1036h", "\033(B\033[m\033[?7h\033[?12l\033[?25h\033[?1036l"},
      {"xterm-256color", "\033[?7l\033[?1036h",
       "\033(B\033[m\033[?7h\033[?12l\033[?25h\033[?1036l"},
      {"linux", "\033[?7l", "\033[m\017\033[?7h\033[?25h\033[?0c"},
  };
  for (const auto& c : kCases) {
    const std::optional<TerminalSetup> setup = SetupOf(c.term);
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->start, c.start) << c.term;
    EXPECT_EQ(setup->restore, c.restore) << c.term;
    EXPECT_TRUE(setup->codes.last_cell_safe) << c.term;
    // Row and column count from 0 in the call and from 1 in the sequence, so (24, 79), the last
    // cell of an 80x25 screen, becomes 25;80.
    EXPECT_EQ(setup->codes.move(24, 79), "\033[25;80H") << c.term;
  }
}

TEST(TerminalSetup, ATerminalThatCannotMoveItsCursorIsRefused) {
  const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::string error;
  // The entry itself loads without error; the refusal must come from ReadTerminalSetup.
  ASSERT_TRUE(terminfo::Load("dumb", fd, &error)) << error;
  close(fd);
  EXPECT_FALSE(ReadTerminalSetup("dumb", &error));
  terminfo::Unload();
  EXPECT_EQ(error, "terminaltypen 'dumb' kan ikke flytte markøren");
}

}  // namespace
}  // namespace vimo
