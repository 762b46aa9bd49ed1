/*
 * Compares one small screen with pictures that each depart from the right one in a single way,
 * then feeds ScreenPicture's own output back to ScreenIs. The expected text is built by hand, so
 * an error shared by the two functions cannot hide in the table.
 */
#include "testing/screen_picture.h"

#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"

namespace vimo {
namespace {

// "ab" at (3, 2) and "ø" at (80, 24).
ScreenModel SmallScreen() {
  ScreenModel screen;
  screen.MoveCursor(3, 2);
  screen.Put("ab");
  screen.MoveCursor(80, 24);
  // The CP865 byte of "ø"; the pictures hold it as UTF-8.
  screen.PutGlyph(0x9B);
  return screen;
}

// Rows other than 2 and 24 are empty. `rows` may be wrong on purpose, to make a picture too short
// or too long.
std::string Picture(int rows, const std::string& row_2, const std::string& row_24) {
  std::string picture = "\n";
  for (int row = 1; row <= rows; ++row)
    picture += (row == 2 ? row_2 : row == 24 ? row_24 : "") + "\n";
  return picture;
}

TEST(ScreenPicture, EveryCellCountsAndThePictureMustBeWhole) {
  // 79 blanks bring "ø" to column 80. The string is 81 bytes long but 80 cells wide, so it must
  // still be accepted.
  const std::string last_row = std::string(79, ' ') + "ø";
  const struct {
    const char* what;
    std::string picture;
    bool shows;
  } cases[] = {
      {"the screen", Picture(25, "  ab", last_row), true},
      {"a stray character", Picture(25, "  abc", last_row), false},
      {"a character missing", Picture(25, "  a", last_row), false},
      {"one column off", Picture(25, "   ab", last_row), false},
      {"the last column", Picture(25, "  ab", ""), false},
      {"24 rows", Picture(24, "  ab", last_row), false},
      {"26 rows", Picture(26, "  ab", last_row), false},
      {"a trailing blank", Picture(25, "  ab ", last_row), false},
      {"81 columns", Picture(25, "  ab", last_row + "x"), false},
      {"no line end first", Picture(25, "  ab", last_row).substr(1), false},
  };
  const ScreenModel screen = SmallScreen();
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<bool>(ScreenIs(screen, c.picture)), c.shows) << c.what;
  EXPECT_TRUE(ScreenIs(screen, ScreenPicture(screen)));
}

}  // namespace
}  // namespace vimo
