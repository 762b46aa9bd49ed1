/*
 * Connects the colour scheme to the shared design-file routines. Loading hands over a callback
 * that puts each record read on the console; editing hands over one that asks for the two colours.
 * The two paths share State.Design, so the answers reach the screen once they have been stored and
 * loaded again.
 */
#include "design/colours.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "console/line_input.h"
#include "design/design_file.h"
#include "os/cp865.h"
#include "state/program_state.h"
#include "state/screen_helpers.h"

namespace vimo {
namespace {

// Runs once for each record of design.003, so the last record's colours remain and an empty file
// changes neither window nor colours.
void ApplyColours() {
  SetWindow(1, 1, 80, 25);
  SetBackground(State.Design.BackgroundColour);
  SetTextColour(State.Design.TextColour);
}

void WriteLines(int first_row, std::initializer_list<std::string_view> lines) {
  int row = first_row;
  for (std::string_view line : lines) {
    WriteAt(6, row++, line);
  }
}

// Asks at (6, row) until a whole number from 0 to `highest` is typed. An
// empty line does not answer; any other answer out of range is asked again.
uint8_t AskColour(int row, std::string_view prompt, int highest) {
  for (;;) {
    MoveCursor(6, row);
    // Wipes a refused answer before the prompt is drawn again.
    ClearToRowEnd();
    WriteAt(6, row, prompt);
    const std::optional<int64_t> value = ReadInteger();
    FinishLine();
    // The range is checked before narrowing, so the byte holds the number unchanged; with a
    // highest of 7, both 8 and -1 are asked again.
    if (value && *value >= 0 && *value <= highest) return static_cast<uint8_t>(*value);
  }
}

void EditColourFields() {
  WriteAt(6, 4, "DESIGN AF FARVER"_cp);
  WriteLines(6, {"Baggrundsfarver: 0=sort 1=blå 2=grøn 3=cyan 4=rød 5=magenta"_cp,
                 "                 6=brun 7=lysegrå"_cp});
  State.Design.BackgroundColour = AskColour(9, "Indtast baggrundsfarven: "_cp, 7);
  WriteLines(11, {"tekstfarver: 0=sort 1=blå 2=grøn 3=cyan 4=rød 5=magenta"_cp,
                  "             6= brun 7=lysegrå 8=mørkegrå"_cp,
                  "             9=lyseblå 10=lysegrøn 11=lysecyan 12=lyserød"_cp,
                  "             13=lysemagenta 14=gul 15=hvid"_cp});
  State.Design.TextColour = AskColour(16, "Indtast tekstfarven: "_cp, 15);
}

}  // namespace

void LoadColours() {
  ClearWindow();
  LoadDesign(ColourDesign, ApplyColours);
}

void EditColours() {
  // Selected first, so that the clear fills the window with the editor's colours.
  MainColours();
  ClearWindow();
  WriteDesign(ColourDesign, EditColourFields);
}

}  // namespace vimo
