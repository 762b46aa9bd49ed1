// The terminal's description from the terminfo database, through ncurses'
// low-level terminfo calls only.
//
// Kept apart because <term.h> defines a macro for every capability name.
#ifndef VIMO_TERMINAL_TERMINAL_TERMINFO_H_
#define VIMO_TERMINAL_TERMINAL_TERMINFO_H_

#include <optional>
#include <string>

namespace vimo::terminfo {

// Reads the entry for `term` (null: $TERM). False with a one-line Danish
// reason in `error` when there is none. One entry is loaded at a time.
bool Load(const char* term, int fd, std::string* error);
void Unload();

// A string capability with its padding removed; nothing when the terminal
// lacks it.
std::optional<std::string> String(const char* name);
// A numeric capability; -1 when absent.
int Number(const char* name);
bool Flag(const char* name);
// `capability` with its parameters filled in, padding removed.
std::string Format(const std::string& capability, int p1, int p2 = 0);

// Removes the "$<5>" padding marks a capability may carry: padding is for
// slow serial lines and the output goes out in one write anyway.
std::string StripPadding(const char* capability);

}  // namespace vimo::terminfo

#endif  // VIMO_TERMINAL_TERMINAL_TERMINFO_H_
