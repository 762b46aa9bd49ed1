/*
 * Holds the parts of the directory interface that need no file system of their own: passing an
 * error's code on, a default listing built on List, and byte-wise tests and matching of names.
 */
#include "os/disk.h"

#include <ostream>

namespace vimo {

std::ostream& operator<<(std::ostream& out, DiskError error) { return out << error.code(); }

void RunError(DiskError error, std::string_view operation, std::string_view file) {
  RunError(error.code(), operation, file);
}

std::vector<Disk::Entry> Disk::Entries() {
  std::vector<Entry> entries;
  for (std::string& name : List()) entries.push_back({std::move(name), false});
  return entries;
}

bool IsPlainFileName(std::string_view name) {
  // The explicit length 2 keeps the NUL byte in the set; without it the view would end there and
  // hold only "/".
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool IsTemporaryName(std::string_view prefix, std::string_view name) {
  if (name.substr(0, prefix.size()) != prefix) return false;
  const std::string_view rest = name.substr(prefix.size());
  // For the prefix "ab", "ab" and "ab.x1y2z3" pass, but "ab.x1" fails: its rest has 3 bytes, not
  // 7.
  return rest.empty() || (rest.size() == kTemporarySuffixLength && rest[0] == '.' &&
                          rest.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos);
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  // Iterative match with one backtrack point for the last "*".
  size_t p = 0, n = 0, star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (star != std::string_view::npos) {
      // The last star takes one more byte: "*ab" on "aab" fails at the second "a", then matches
      // from there.
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace vimo
