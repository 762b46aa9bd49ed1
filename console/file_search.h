// The wildcard search for ordinary files of the current directory.
#ifndef VIMO_CONSOLE_FILE_SEARCH_H_
#define VIMO_CONSOLE_FILE_SEARCH_H_

#include <optional>
#include <string>
#include <string_view>

namespace vimo {

// Starts a search for the regular files whose names match `pattern` ("*"
// and "?" wildcards; letters match regardless of case, as in
// Disk::NameOnDisk) and gives the first in name order, spelt as the file
// system spells it (Disk::Entries); nothing when none matches. Of two names
// that read alike, one in UTF-8 and one in code page 865's own bytes, the
// second is given as a UTF-8 listing shows it, "?" for each byte that is no
// UTF-8, so that the list tells them apart.
std::optional<std::string> SearchFirst(std::string_view pattern);
// The next name of the search; nothing when none is left.
std::optional<std::string> SearchNext();

}  // namespace vimo

#endif  // VIMO_CONSOLE_FILE_SEARCH_H_
