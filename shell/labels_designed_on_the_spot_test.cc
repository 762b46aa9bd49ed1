// With no design.002, the first card screen of a menu asks for the labels on
// a screen of its own. Once they are typed, the menu's screen stands exactly
// as it does on any later run, with the labels already designed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "shell/main_loop.h"
#include "state/screen_helpers.h"
#include "testing/card_test_support.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

// The labels typed into the editor, and the design of a later run.
const TestDesign kDesign;

// What the user sees at one moment: every cell with its colours, and the
// cursor.
struct Moment {
  ScreenModel screen;
  std::string text;  // for the message when two moments differ
};

bool operator==(const Moment& a, const Moment& b) {
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      if (!(a.screen.At(column, row) == b.screen.At(column, row))) return false;
  return a.screen.CursorScreenColumn() == b.screen.CursorScreenColumn() &&
         a.screen.CursorScreenRow() == b.screen.CursorScreenRow() &&
         a.screen.TextColour() == b.screen.TextColour() &&
         a.screen.Background() == b.screen.Background();
}

void PrintTo(const Moment& moment, std::ostream* out) {
  *out << "cursor (" << moment.screen.CursorScreenColumn() << ", "
       << moment.screen.CursorScreenRow() << ")\n"
       << moment.text;
}

struct MenuRun {
  std::vector<Moment> at_printer_writes;  // the screen as each printer write began
  Moment last;                            // the screen when the keys ran out
  std::string printed;
  std::string card_file;
};

// The main menu with `keys` typed. Without design.002 the label editor
// starts at the menu's first card screen: its key and the four labels are
// typed there, after `keys_to_editor`.
MenuRun RunMenu(bool first_run, const std::function<void(VirtualConsole&)>& keys_to_editor,
                const std::function<void(VirtualConsole&)>& keys_after) {
  VirtualConsole vc;
  InstallDesignFiles(vc.disk, kDesign);
  if (first_run) vc.disk.files.erase("design.002");
  vc.disk.files["kort.dat"] =
      CardFileBytes({{"Hansen", "Storgade 1", "Odense", 12}, {"Jensen", "Vej 2", "By", -7}});
  MenuRun run;
  vc.printer.on_write = [&](std::string_view) {
    run.at_printer_writes.push_back({vc.screen(), vc.ScreenText()});
  };
  keys_to_editor(vc);
  if (first_run) {
    vc.Key(' ');  // the key after "Filen 'design.002' (undermenu) er ikke fundet"
    for (const std::string& label : kDesign.labels) vc.Line(label);
  }
  keys_after(vc);
  const RunResult r = vc.Run([] {
    MainColours();
    MainLoop();
  });
  EXPECT_TRUE(r.script_exhausted) << r.report;
  EXPECT_TRUE(vc.disk.Exists("design.002"));
  run.last = {vc.screen(), vc.ScreenText()};
  run.printed = vc.printer.output;
  run.card_file = vc.disk.Bytes("kort.dat");
  return run;
}

TEST(LabelsDesignedOnTheSpot, EveryMenuThenShowsItsScreenAsOnALaterRun) {
  const auto none = [](VirtualConsole&) {};
  const struct {
    const char* menu;
    std::function<void(VirtualConsole&)> to_editor, after;
  } cases[] = {
      {"1: the entry screen", [](VirtualConsole& vc) { vc.Key('1').Line("ny").Line("j"); }, none},
      {"2: the entry screen", [](VirtualConsole& vc) { vc.Key('2').Line("kort"); }, none},
      {"3 S: the first page", [](VirtualConsole& vc) { vc.Key('3').Key('s').Line("kort"); }, none},
      // Back at the main menu afterwards: the screens are those of the
      // printer writes.
      {"3 P: the printing box", [](VirtualConsole& vc) { vc.Key('3').Key('p').Line("kort"); },
       none},
      {"4: the found card and its question",
       [](VirtualConsole& vc) { vc.Key('4').Line("kort").Line("Jensen"); }, none},
      {"4: the entry of a new value",
       [](VirtualConsole& vc) { vc.Key('4').Line("kort").Line("Jensen"); },
       [](VirtualConsole& vc) { vc.Line("j").Key('2'); }},
      {"5: the first card", [](VirtualConsole& vc) { vc.Key('5').Line("kort"); }, none},
      {"7: the extraction menu", [](VirtualConsole& vc) { vc.Key('7'); }, none},
      {"7: a listing", [](VirtualConsole& vc) { vc.Key('7'); },
       [](VirtualConsole& vc) { vc.Key('2').Line("kort").Line("Vej 2"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu);
    const MenuRun first = RunMenu(/*first_run=*/true, c.to_editor, c.after);
    const MenuRun later = RunMenu(/*first_run=*/false, c.to_editor, c.after);
    EXPECT_EQ(first.last, later.last);
    EXPECT_EQ(first.printed, later.printed);
    ASSERT_EQ(first.at_printer_writes.size(), later.at_printer_writes.size());
    for (size_t i = 0; i < first.at_printer_writes.size(); ++i)
      EXPECT_EQ(first.at_printer_writes[i], later.at_printer_writes[i]) << "printer write " << i;
    EXPECT_EQ(first.card_file, later.card_file);
  }
}

}  // namespace
}  // namespace vimo
