#include "design/labels.h"

#include <string_view>

#include "design/design_file.h"
#include "platform/console.h"
#include "platform/cp865.h"
#include "platform/line_input.h"
#include "platform/numbers.h"
#include "platform/printer.h"
#include "shell/program_state.h"
#include "shell/screen_helpers.h"

namespace vimo {
namespace {

const DesignRecord& D() { return State.Design; }

// The loading pattern of the layouts other than the entry prompts. They are
// drawn in the middle of other screens, so a missing file is designed on a
// screen of its own, and the screen they are drawn in is then given back.
void DrawLabels(void (*draw)()) { LoadDesign(LabelDesign, draw, /*mid_screen=*/true); }

void EditLabelFields() {
  DesignRecord& d = State.Design;
  WriteAt(6, 4, "DESIGN AF UNDERMENU"_cp);
  WriteAt(6, 6, "Indtast < navn max 9 tegn >: "_cp);
  d.NameLabel = ReadLine(10);
  WriteAt(6, 7, "Indtast < navn1 max 9 tegn >: "_cp);
  d.Field2Label = ReadLine(10);
  WriteAt(6, 8, "Indtast < navn2 max 9 tegn >: "_cp);
  d.Field3Label = ReadLine(10);
  WriteAt(6, 9, "Indtast < navn3 max 9 tegn"_cp);
  WriteAt(6, 10, {"          navnet SKAL henvise til et tal"_cp, " på max 4 tegn) >: "_cp});
  d.NumberLabel = ReadLine(10);
}

void DrawEntryLabels() {
  ClearWindow();
  WriteAt(6, 9, {"Indtast "_cp, D().NameLabel, ": "_cp});
  WriteAt(6, 11, {"Indtast "_cp, D().Field2Label, ": "_cp});
  WriteAt(6, 13, {"Indtast "_cp, D().Field3Label, ": "_cp});
  WriteAt(6, 15, {"Indtast "_cp, D().NumberLabel, ": "_cp});
}

void DrawListHeader() {
  const DesignRecord& d = D();
  if (State.OutputTarget == 'p' || State.OutputTarget == 'P') {
    Print(" ");
    PrintLineEnd();
    Print(d.NameLabel);
    Print(PadLeft(d.Field2Label, 28));
    Print(PadLeft(d.Field3Label, 25));
    Print(PadLeft(d.NumberLabel, 18));
    Print(" ");
    PrintLineEnd();
  } else {
    MoveCursor(34, 2);
  }
  ClearToRowEnd();
  WriteAt(1, 4, d.NameLabel);
  WriteAt(25, 4, d.Field2Label);
  WriteAt(55, 4, d.Field3Label);
  WriteAt(72, 4, d.NumberLabel);
}

void DrawEditLegend() {
  WriteAt(60, 8, {"<< 1 - "_cp, D().NameLabel});
  WriteAt(60, 11, {"<< 2 - "_cp, D().Field2Label});
  WriteAt(60, 13, {"<< 3 - "_cp, D().Field3Label});
  WriteAt(60, 15, {"<< 4 - "_cp, D().NumberLabel});
  MoveCursor(1, 23);
  DrawRule();
  WriteAt(55, 23, "[ * <ESC> afslutter * ]"_cp);
}

void DrawColonLabels() {
  WriteAt(6, 8, {D().NameLabel, ":"_cp});
  WriteAt(6, 11, {D().Field2Label, ":"_cp});
  WriteAt(6, 13, {D().Field3Label, ":"_cp});
  WriteAt(6, 15, {D().NumberLabel, ":"_cp});
}

void DrawNewValuePrompts() {
  WriteAt(6, 8, {"Skriv nyt "_cp, D().NameLabel, ": "_cp});
  WriteAt(6, 11, {"Skriv nyt "_cp, D().Field2Label, ": "_cp});
  WriteAt(6, 13, {"Skriv nyt "_cp, D().Field3Label, ": "_cp});
  WriteAt(6, 15, {"Skriv nyt "_cp, D().NumberLabel, ": "_cp});
}

void DrawExtractChoices() {
  WriteAt(5, 8, {"1 - "_cp, D().Field3Label});
  WriteAt(5, 10, {"2 - "_cp, D().Field2Label});
  WriteAt(5, 12, {"3 - "_cp, D().NumberLabel});
}

void DrawCriteriaPrompts() {
  WriteAt(16, 8, {"Indtast "_cp, D().Field3Label, ":"_cp});
  WriteAt(21, 10, {"Indtast "_cp, D().Field2Label, ":"_cp});
  WriteAt(6, 12,
          {"Indtast "_cp, D().NumberLabel, "-interval: "_cp, "      Fra:               Til: "_cp});
}

}  // namespace

void EditLabels() {
  ClearWindow();
  WriteDesign(LabelDesign, EditLabelFields);
}

void ShowEntryLabels() {
  ClearWindow();
  LoadDesign(LabelDesign, DrawEntryLabels);
}

void ShowListHeader() { DrawLabels(DrawListHeader); }
void ShowEditLegend() { DrawLabels(DrawEditLegend); }
void ShowColonLabels() { DrawLabels(DrawColonLabels); }

void ShowNewValuePrompts() {
  ClearWindow();
  DrawLabels(DrawNewValuePrompts);
}

void ShowExtractChoices() {
  ClearWindow();
  DrawLabels(DrawExtractChoices);
}

void ShowCriteriaPrompts() {
  ClearWindow();
  DrawLabels(DrawCriteriaPrompts);
}

}  // namespace vimo
