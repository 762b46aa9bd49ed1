/*
 * Turns the characters of a screen into lines of UTF-8 and compares them with a picture.
 * ScreenPicture and ScreenIs both read the screen through RowText, so what a failure prints has
 * the form that ScreenIs accepts.
 */
#include "testing/screen_picture.h"

#include <vector>

#include "os/cp865.h"

namespace vimo {
namespace {

std::string RowText(const ScreenModel& screen, int row) {
  std::string bytes;
  for (int column = 1; column <= kScreenColumns; ++column)
    bytes += static_cast<char>(screen.At(column, row).ch);
  // In a row of blanks nothing is found, and npos + 1 wraps to 0, so the whole row is erased.
  bytes.erase(bytes.find_last_not_of(' ') + 1);
  return Cp865ToUtf8(bytes);
}

}  // namespace

std::string ScreenPicture(const ScreenModel& screen) {
  std::string picture = "\n";
  for (int row = 1; row <= kScreenRows; ++row) picture += RowText(screen, row) + "\n";
  return picture;
}

::testing::AssertionResult ScreenIs(const ScreenModel& screen, std::string_view picture) {
  if (!picture.starts_with('\n') || !picture.ends_with('\n'))
    return ::testing::AssertionFailure() << "the picture must begin and end with a line end";
  std::vector<std::string_view> rows;
  // Starts after the leading line end. The picture is known to end in one, so find succeeds each
  // time: "\nab\n" gives the row "ab" from 1 to 3 and stops at 4.
  for (size_t at = 1; at < picture.size();) {
    const size_t end = picture.find('\n', at);
    rows.push_back(picture.substr(at, end - at));
    at = end + 1;
  }
  if (rows.size() != kScreenRows)
    return ::testing::AssertionFailure() << "the picture has " << rows.size() << " rows, not 25";
  std::string differences;
  for (int row = 1; row <= kScreenRows; ++row) {
    const std::string_view want = rows[row - 1];
    // Width is counted in CP865, one byte to a cell, because "ø" alone takes two bytes in UTF-8.
    if (Utf8ToCp865(want).size() > kScreenColumns || want.ends_with(' '))
      return ::testing::AssertionFailure()
             << "row " << row << " of the picture is wider than 80 or ends in a blank";
    const std::string seen = RowText(screen, row);
    if (seen != want)
      differences += "row " + std::to_string(row) + "\n  want |" + std::string(want) +
                     "\n  seen |" + seen + "\n";
  }
  if (differences.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences << "the screen:" << ScreenPicture(screen);
}

}  // namespace vimo
