#include "edit/card_editing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/browse_change.h"
#include "edit/find_update.h"
#include "testing/card_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

// Both editors take a new Number the same way. Up to 5 characters are
// taken; a text that is not a whole number, or one that Number cannot hold,
// is asked again until "5" is typed.
TEST(ChangedNumber, BothEditorsTakeTheSameNumbers) {
  const struct {
    const char* name;
    void (*command)();
    std::vector<std::string> to_entry;  // the lines typed before key 4
    bool leaves_with_escape;
  } editors[] = {
      {"find and update", FindAndUpdate, {"Hansen", "j"}, true},
      {"browse and change", BrowseAndChange, {}, false},
  };
  const struct {
    const char* typed;
    bool accepted;
    int16_t number;
  } cases[] = {
      {"-123", true, -123},   {"  42", true, 42},      {"+7", true, 7},   {"123456", true, 12345},
      {"$7FFF", true, 32767}, {"-32768", true, -3276}, {"12a", false, 5}, {"12 ", false, 5},
      {"", false, 5},         {"40000", false, 5},     {"   ", false, 5},
  };
  for (const auto& editor : editors) {
    SCOPED_TRACE(editor.name);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string("'") + c.typed + "'");
      const FreshCardRun run = RunOnFreshCardFile(
          editor.command, CardBytes({"Hansen", "Gade", "By", 3}), [&](VirtualConsole& console) {
            for (const std::string& line : editor.to_entry) console.Line(line);
            console.Key('4').Line(c.typed);
            if (!c.accepted) console.Line("5");
            if (editor.leaves_with_escape) {
              console.Escape();
            } else {
              console.Enter();
            }
          });
      const RunResult& r = run.result;
      ASSERT_FALSE(r.script_exhausted);
      ASSERT_FALSE(r.ended) << r.report;
      EXPECT_EQ(run.File(), CardBytes({"Hansen", "Gade", "By", c.number}));
    }
  }
}

}  // namespace
}  // namespace vimo
