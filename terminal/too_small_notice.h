// The notice shown instead of the program's screen while the terminal
// window is smaller than 80x25.
#ifndef VIMO_TERMINAL_TOO_SMALL_NOTICE_H_
#define VIMO_TERMINAL_TOO_SMALL_NOTICE_H_

#include <string>
#include <string_view>
#include <vector>

namespace vimo {

// `text` (UTF-8) cut at blanks into lines of at most `width` characters; a
// word longer than a line is cut where the line ends.
std::vector<std::string> WrapWords(std::string_view text, int width);

// The lines of the notice for a window of `columns` x `rows`, from the top
// row down: as many as fit the window, at most 80 characters wide.
std::vector<std::string> TooSmallNotice(int columns, int rows);

}  // namespace vimo

#endif  // VIMO_TERMINAL_TOO_SMALL_NOTICE_H_
