// The user's four field labels, kept in design.002, and the seven layouts
// that draw them on the card screens. Every layout reads design.002 again
// each time it is called and draws once per record at fixed places of the
// current window; none sets colours or the window.
#ifndef VIMO_DESIGN_LABELS_H_
#define VIMO_DESIGN_LABELS_H_

#include "records/design_record.h"

namespace vimo {

// Asks for the four labels anew and replaces design.002.
void EditLabels();

// The entry prompts "Indtast <label>: " on rows 9, 11, 13, 15. Clears the
// window; designs the labels first when design.002 is missing.
void ShowEntryLabels();

// The layouts below design the labels first too when design.002 is missing,
// on the whole screen; the screen they were called in is then given back as
// it stood, and they draw on it as when the file is there.

// The printer listing's part of the column heads: prints the label line
// when the listing goes to the printer, and tells whether it did.
using ListHeaderPrinter = bool (*)(const DesignRecord& labels);

// A listing's column heads on row 4. With `print_header`, the label line is
// printed first (the cursor is then not moved first); otherwise row 2 is
// cleared from column 34, then the labels drawn.
void ShowListHeader(ListHeaderPrinter print_header = nullptr);
// "<< n - <label>" at column 60 of rows 8, 11, 13, 15 and the rule on row 23.
void ShowEditLegend();
// "<label>:" at column 6 of rows 8, 11, 13, 15.
void ShowColonLabels();
// "Skriv nyt <label>: " at column 6 of rows 8, 11, 13, 15; clears first.
void ShowNewValuePrompts();
// The extraction criteria "1 - ", "2 - ", "3 - "; clears first.
void ShowExtractChoices();
// The input prompts of the three criteria; clears first.
void ShowCriteriaPrompts();

}  // namespace vimo

#endif  // VIMO_DESIGN_LABELS_H_
