// The wildcard search for ordinary files of the current directory.
#ifndef VIMO_SHELL_PLATFORM_FILE_SEARCH_H_
#define VIMO_SHELL_PLATFORM_FILE_SEARCH_H_

#include <string>
#include <string_view>

namespace vimo {

// Starts a search for the regular files whose names match `pattern` ("*"
// and "?" wildcards, letter case as the file system spells it) and gives
// the first in name order. False when none matches.
bool SearchFirst(std::string_view pattern, std::string* name);
// The next name of the search; false when none is left.
bool SearchNext(std::string* name);

}  // namespace vimo

#endif  // VIMO_SHELL_PLATFORM_FILE_SEARCH_H_
