/*
 * Turns ncurses' terminfo lookups into plain C++ values. Load has to succeed first: setupterm
 * makes the entry the current one, String, Number and Flag read from it, and Unload frees it.
 * String and Format pass their text through StripPadding, which also copies it out of ncurses' own
 * memory.
 */
#include "terminal/terminal_terminfo.h"

#include <term.h>

#include <cstdlib>

namespace vimo::terminfo {

bool Load(const char* term, int fd, std::string* error) {
  const char* name = term ? term : getenv("TERM");
  if (!name || !*name) {
    *error = "terminaltypen er ukendt: TERM er ikke sat";
    return false;
  }
  int status = 0;
  // Given a status pointer, setupterm returns an error instead of printing a message and ending
  // the program. Status -1 means that the database itself was not found.
  if (setupterm(name, fd, &status) != 0) {
    *error = status == -1 ? "terminfo-databasen findes ikke"
                          : "terminaltypen '" + std::string(name) + "' findes ikke i terminfo";
    return false;
  }
  return true;
}

void Unload() {
  if (cur_term) del_curterm(cur_term);
}

std::string StripPadding(const char* capability) {
  std::string out;
  for (const char* p = capability; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end && *end != '>') ++end;
      // A closed mark is skipped, so "a$<5>b" gives "ab"; an unclosed "$<" is kept as ordinary
      // text.
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::optional<std::string> String(const char* name) {
  const char* s = tigetstr(name);
  // tigetstr returns null for an absent capability and -1 for a name that is no string capability.
  if (s == nullptr || s == reinterpret_cast<const char*>(-1) || *s == '\0') return std::nullopt;
  return StripPadding(s);
}

int Number(const char* name) {
  const int n = tigetnum(name);
  return n < 0 ? -1 : n;
}

bool Flag(const char* name) { return tigetflag(name) > 0; }

std::string Format(const std::string& capability, int p1, int p2) {
  const char* s = tiparm(capability.c_str(), p1, p2);
  return s ? StripPadding(s) : std::string();
}

}  // namespace vimo::terminfo
