/*
 * Builds the lines of the notice in UTF-8, measured in characters and not bytes. TooSmallNotice
 * makes the text, WrapWords fills lines word by word, and CutLongLine splits a last line that is
 * still too long.
 */
#include "terminal/too_small_notice.h"

#include <algorithm>
#include <utility>

#include "console/screen.h"

namespace vimo {
namespace {

// Skips continuation bytes, so "ø" counts as 1 though it takes two bytes.
int Utf8Length(std::string_view s) {
  return static_cast<int>(
      std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Moves what goes past `width` characters of the last line to a new line
// after it, as often as needed.
void CutLongLine(std::vector<std::string>& lines, int width) {
  while (Utf8Length(lines.back()) > width) {
    size_t cut = 0;
    for (int n = 0; n < width; ++n) {
      // Steps over a lead byte, then its continuation bytes, so no character is split.
      ++cut;
      while (cut < lines.back().size() && (lines.back()[cut] & 0xC0) == 0x80) ++cut;
    }
    std::string rest = lines.back().substr(cut);
    lines.back().resize(cut);
    lines.push_back(std::move(rest));
  }
}

}  // namespace

std::vector<std::string> WrapWords(std::string_view text, int width) {
  // At width 0 CutLongLine would cut nothing and loop for ever.
  width = std::max(width, 1);
  std::vector<std::string> lines(1);
  while (!text.empty()) {
    const size_t blank = text.find(' ');
    std::string_view word = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    // The 1 is the joining blank; an empty line needs none.
    if (!lines.back().empty() && Utf8Length(lines.back()) + 1 + Utf8Length(word) > width)
      lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
    CutLongLine(lines, width);  // a word longer than the line
  }
  return lines;
}

std::vector<std::string> TooSmallNotice(int columns, int rows) {
  const std::string text = "Vinduet er for lille (" + std::to_string(columns) + "x" +
                           std::to_string(rows) +
                           "): VIMO Vizevuri skal bruge mindst 80x25 tegn. Gør vinduet større.";
  std::vector<std::string> lines = WrapWords(text, std::min(columns, kScreenColumns));
  // A window with no rows gives no lines.
  const int shown = std::min({static_cast<int>(lines.size()), rows, kScreenRows});
  lines.resize(std::max(shown, 0));
  return lines;
}

}  // namespace vimo
