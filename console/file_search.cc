#include "console/file_search.h"

#include "console/platform.h"
#include "os/disk.h"
#include "os/name_case.h"

namespace vimo {

std::optional<std::string> SearchFirst(std::string_view pattern) {
  Platform& p = CurrentPlatform();
  p.search_results.clear();
  p.search_next = 0;
  const std::string folded = FoldNameCase(pattern);
  for (std::string& found : p.disk->List())
    if (MatchesWildcard(folded, FoldNameCase(found))) p.search_results.push_back(std::move(found));
  return SearchNext();
}

std::optional<std::string> SearchNext() {
  Platform& p = CurrentPlatform();
  if (p.search_next >= p.search_results.size()) return std::nullopt;
  return p.search_results[p.search_next++];
}

}  // namespace vimo
