#include "console/file_search.h"

#include <set>
#include <vector>

#include "console/platform.h"
#include "os/cp865.h"
#include "os/disk.h"
#include "os/name_case.h"

namespace vimo {

std::optional<std::string> SearchFirst(std::string_view pattern) {
  Platform& p = CurrentPlatform();
  p.search_results.clear();
  p.search_next = 0;
  const std::string folded = FoldNameCase(pattern);
  const std::vector<Disk::Entry> entries = p.disk->Entries();
  std::set<std::string> utf8_names;
  for (const Disk::Entry& entry : entries)
    if (!entry.own_bytes) utf8_names.insert(entry.name);
  for (const Disk::Entry& entry : entries) {
    if (!MatchesWildcard(folded, FoldNameCase(entry.name))) continue;
    // Beside a UTF-8 name that reads alike, the name in code page 865's own
    // bytes is shown as a UTF-8 listing shows it: K?BER.DAT by KØBER.DAT.
    const bool twin = entry.own_bytes && utf8_names.count(entry.name) != 0;
    p.search_results.push_back(twin ? FileNameToCp865(entry.name) : entry.name);
  }
  return SearchNext();
}

std::optional<std::string> SearchNext() {
  Platform& p = CurrentPlatform();
  if (p.search_next >= p.search_results.size()) return std::nullopt;
  return p.search_results[p.search_next++];
}

}  // namespace vimo
