/*
 * Asks for the four field labels and draws them in seven layouts. Each Show function hands its
 * layout to LoadDesign, which brings the labels into State.Design before the layout reads them
 * through D(). EditLabels goes the other way: EditLabelFields fills State.Design and WriteDesign
 * stores it. The main menu's texts use the same State.Design, so count on the labels being there
 * only inside a layout.
 */
#include "design/labels.h"

#include <functional>
#include <string_view>

#include "console/console.h"
#include "console/line_input.h"
#include "design/card_form.h"
#include "design/design_file.h"
#include "os/cp865.h"
#include "state/program_state.h"
#include "state/screen_helpers.h"

namespace vimo {
namespace {

const DesignRecord& D() { return State.Design; }

// The loading pattern of the layouts other than the entry prompts. They are
// drawn in the middle of other screens, so a missing file is designed on a
// screen of its own, and the screen they are drawn in is then given back.
void DrawLabels(const std::function<void()>& draw) {
  LoadDesign(LabelDesign, draw, /*mid_screen=*/true);
}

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
  // The second half of a prompt too long for one row: 10 + 30 + 19 characters from column 6, so
  // the answer starts at column 65.
  WriteAt(6, 10, {"          navnet SKAL henvise til et tal"_cp, " på max 4 tegn) >: "_cp});
  d.NumberLabel = ReadLine(10);
}

void DrawEntryLabels() {
  ClearWindow();
  for (const CardFormField& field : kCardForm)
    WriteAt(kEntryPromptColumn, field.entry_row, {"Indtast "_cp, FieldLabel(D(), field), ": "_cp});
}

void DrawListHeader(ListHeaderPrinter print_header) {
  // Printed first; the printed line ends the one the caller left open, and
  // the cursor stays where the caller left it.
  if (!print_header || !print_header(D())) MoveCursor(34, 2);
  // Runs in both cases: without printing it cuts a long heading on row 2 to its first 33
  // characters, after printing it clears from the caller's cursor.
  ClearToRowEnd();
  for (const CardFormField& field : kCardForm)
    WriteAt(field.header_column, kListHeaderRow, FieldLabel(D(), field));
}

void DrawEditLegend() {
  static constexpr std::string_view kNumbers[4] = {"<< 1 - "_cp, "<< 2 - "_cp, "<< 3 - "_cp,
                                                   "<< 4 - "_cp};
  // The number shown is the key BrowseAndChange takes for that field, so kNumbers and kCardForm
  // must stay in the same order.
  for (int i = 0; i < 4; ++i)
    WriteAt(kEditLegendColumn, kCardForm[i].edit_row, {kNumbers[i], FieldLabel(D(), kCardForm[i])});
  // The rule goes first because it fills the row; the text then covers columns 55 to 77 and leaves
  // three dashes.
  MoveCursor(1, 23);
  DrawRule();
  WriteAt(55, 23, "[ * <ESC> afslutter * ]"_cp);
}

void DrawColonLabels() {
  for (const CardFormField& field : kCardForm)
    WriteAt(kEditLabelColumn, field.edit_row, {FieldLabel(D(), field), ":"_cp});
}

void DrawNewValuePrompts() {
  for (const CardFormField& field : kCardForm)
    WriteAt(kEditLabelColumn, field.edit_row, {"Skriv nyt "_cp, FieldLabel(D(), field), ": "_cp});
}

void DrawExtractChoices() {
  static constexpr std::string_view kNumbers[3] = {"1 - "_cp, "2 - "_cp, "3 - "_cp};
  // The order is that of kCriteria, not of the card: 1 is the third label, 2 the second, 3 the
  // number.
  for (int i = 0; i < 3; ++i)
    WriteAt(kChoiceColumn, kCriteria[i]->criterion_row,
            {kNumbers[i], FieldLabel(D(), *kCriteria[i])});
}

void DrawCriteriaPrompts() {
  for (const CardFormField* field : kCriteria) {
    // Compared by address, so kCriteria must point at kNumberForm itself; a copy would get the
    // plain prompt. The columns of Fra: and Til: move with the length of the label.
    if (field == &kNumberForm) {
      WriteAt(field->criterion_prompt_column, field->criterion_row,
              {"Indtast "_cp, FieldLabel(D(), *field), "-interval: "_cp,
               "      Fra:               Til: "_cp});
    } else {
      WriteAt(field->criterion_prompt_column, field->criterion_row,
              {"Indtast "_cp, FieldLabel(D(), *field), ":"_cp});
    }
  }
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

void ShowListHeader(ListHeaderPrinter print_header) {
  DrawLabels([print_header] { DrawListHeader(print_header); });
}
void ShowEditLegend() { DrawLabels(DrawEditLegend); }
void ShowColonLabels() { DrawLabels(DrawColonLabels); }

void ShowNewValuePrompts() {
  // Cleared before loading, so the screen given back after designing missing labels is the empty
  // one.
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
