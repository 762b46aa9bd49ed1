#include "terminal/terminal_setup.h"

#include <functional>
#include <memory>

#include "terminal/terminal_terminfo.h"

namespace vimo {

namespace {

using terminfo::String;

// Every cursor move of the 80x25 screen, formatted once.
std::function<std::string(int, int)> ReadMoves(const std::string& cup) {
  auto moves = std::make_shared<std::vector<std::string>>();
  moves->reserve(kScreenRows * kScreenColumns);
  for (int row = 0; row < kScreenRows; ++row)
    for (int column = 0; column < kScreenColumns; ++column)
      moves->push_back(terminfo::Format(cup, row, column));
  return [moves](int row, int column) { return (*moves)[row * kScreenColumns + column]; };
}

// setaf/setab take ANSI colour numbers, the older setf/setb DOS ones.
void ReadColours(TerminalCodes& codes) {
  const int colours = terminfo::Number("colors");
  std::function<std::string(int)> fg, bg;
  const std::optional<std::string> setaf = String("setaf"), setab = String("setab");
  const std::optional<std::string> setf = String("setf"), setb = String("setb");
  if (setaf && setab) {
    fg = [c = *setaf](int ansi) { return terminfo::Format(c, ansi); };
    bg = [c = *setab](int ansi) { return terminfo::Format(c, ansi); };
  } else if (setf && setb) {
    fg = [c = *setf](int ansi) { return terminfo::Format(c, DosToAnsiColour(ansi)); };
    bg = [c = *setb](int ansi) { return terminfo::Format(c, DosToAnsiColour(ansi)); };
  }
  codes.SetColours(colours, fg, bg);
}

// The bottom right cell must not scroll the screen: automatic margins go
// off where the terminal can do that; with delayed wrap (xenl) the cursor
// waits at the margin and the next cursor move cancels the wrap.
void ReadMargins(TerminalSetup& s) {
  const std::optional<std::string> rmam = String("rmam"), smam = String("smam");
  s.codes.last_cell_safe = rmam || !terminfo::Flag("am") || terminfo::Flag("xenl");
  if (rmam) s.start = *rmam;
  s.restore = s.codes.normal + (rmam && smam ? *smam : "") + String("cnorm").value_or("");
}

}  // namespace

std::optional<TerminalSetup> ReadTerminalSetup(const std::string& term_name, std::string* error) {
  const std::optional<std::string> cup = String("cup");
  if (!cup) {
    *error = "terminaltypen '" + term_name + "' kan ikke flytte markøren";
    return std::nullopt;
  }
  TerminalSetup s;
  s.codes.move = ReadMoves(*cup);
  s.codes.normal = String("sgr0").value_or("");
  s.codes.bold = String("bold").value_or("");
  if (const std::optional<std::string> clear = String("clear")) s.codes.clear = *clear;
  else s.codes.clear = s.codes.move(0, 0) + String("ed").value_or("");
  ReadColours(s.codes);
  ReadMargins(s);
  // An xterm sends ALT and a key as ESC and the key only with
  // metaSendsEscape; by default it sets the eighth bit, which in UTF-8 makes
  // ALT-H "è" and ALT-Q "ñ". Other terminals ignore the mode.
  if (term_name.starts_with("xterm")) {
    s.start += kMetaSendsEscapeOn;
    s.restore += kMetaSendsEscapeOff;
  }
  s.bell = String("bel").value_or("\a");
  for (const auto& [name, scan] : kKeyCapabilities)
    if (const std::optional<std::string> key = String(name)) s.keys.emplace_back(*key, scan);
  return s;
}

}  // namespace vimo
