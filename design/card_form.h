// The card form: where the four fields of a card stand on the card screens,
// and how many characters each screen takes for them. The entry, edit,
// browse, extraction and listing screens and the label layouts drawn on
// them all read this one table. Positions are (column, row) of the whole
// screen.
#ifndef VIMO_DESIGN_CARD_FORM_H_
#define VIMO_DESIGN_CARD_FORM_H_

#include "records/card_record.h"
#include "records/counted_string.h"
#include "records/design_record.h"

namespace vimo {

struct CardFormField {
  // The field in the card (none for the Number, which is not a text) and its
  // label in design.002.
  CountedString<30> CardRecord::*text;
  CountedString<10> DesignRecord::*label;

  // The entry screens (creating a file, adding cards): "Indtast <label>: "
  // at kEntryPromptColumn of this row, typed at kEntryInputColumn.
  int entry_row;
  int create_capacity;  // characters kept on creating a file (the Number's as text)
  int add_capacity;     // characters kept on adding cards

  // The edit screens (find, browse): the row of the value, of "<label>:",
  // of "Skriv nyt <label>: " and of "<< n - <label>" in the legend.
  int edit_row;
  int edit_capacity;  // the Number's as text

  // The listings: the label's column on row 4, and its width in the printed
  // label line, right-aligned (0: at its own length).
  int header_column;
  int printed_header_width;
  // A card as a listing line: each value right-aligned in its width after
  // the one before (0: at its own length). Field2's width counts the Name's
  // characters, so that a Field2 that fits ends in column 33. On paper the
  // Number's width is kPrintedNumberWidth.
  int line_width;

  // The extraction: the value's column in the results; the row of its choice
  // "n - <label>" in the menu and of its criterion's prompt, the prompt's
  // column and where the criterion is typed (0: the field is no criterion).
  int extract_column;
  int criterion_row;
  int criterion_prompt_column;
  int criterion_input_column;
};

// The four fields in record order; the edit screens number them 1 to 4.
// A row: text, label | entry row, create, add capacity | edit row,
// capacity | header column, printed width, line width | extraction column,
// criterion row, prompt column, input column.
// clang-format off
inline constexpr CardFormField kCardForm[4] = {
  {&CardRecord::Name,   &DesignRecord::NameLabel,    9, 30, 30,  8, 30,  1,  0,  0,  1,  0,  0,  0},
  {&CardRecord::Field2, &DesignRecord::Field2Label, 11, 20, 15, 11, 30, 25, 28, 33, 25, 10, 21, 40},
  {&CardRecord::Field3, &DesignRecord::Field3Label, 13, 30, 30, 13, 30, 55, 25, 30, 50,  8, 16, 35},
  {nullptr,             &DesignRecord::NumberLabel, 15, 20, 20, 15,  5, 72, 18, 16, 75, 12,  6, 45},
};
// clang-format on
inline constexpr const CardFormField& kNameForm = kCardForm[0];
inline constexpr const CardFormField& kField2Form = kCardForm[1];
inline constexpr const CardFormField& kField3Form = kCardForm[2];
inline constexpr const CardFormField& kNumberForm = kCardForm[3];

// The entry screens.
inline constexpr int kEntryPromptColumn = 6;
inline constexpr int kEntryInputColumn = 25;
inline constexpr int kAddedField3Longest = 20;  // adding asks again for a longer Field3

// The edit screens.
inline constexpr int kEditLabelColumn = 6;  // "<label>:" and "Skriv nyt <label>: "
inline constexpr int kEditLegendColumn = 60;
inline constexpr int kFindValueColumn = 20;
inline constexpr int kFindInputColumn = 35;
inline constexpr int kBrowseColumn = 11;  // the values, and where they are typed

// The listings.
inline constexpr int kListHeaderRow = 4;
inline constexpr int kPrintedNumberWidth = 15;

// The extraction: its choices 1, 2 and 3 in menu order, the column of the
// choices, the capacity of a search text and where the interval's second
// bound is typed, on the Number's criterion row.
inline constexpr const CardFormField* kCriteria[3] = {&kField3Form, &kField2Form, &kNumberForm};
inline constexpr int kChoiceColumn = 5;
inline constexpr int kSearchCapacity = 30;
inline constexpr int kHighBoundColumn = 65;

// The text of `field` in `card` (not the Number), and its label in `labels`.
inline CountedString<30>& FieldText(CardRecord& card, const CardFormField& field) {
  return card.*field.text;
}
inline const CountedString<30>& FieldText(const CardRecord& card, const CardFormField& field) {
  return card.*field.text;
}
inline const CountedString<10>& FieldLabel(const DesignRecord& labels, const CardFormField& field) {
  return labels.*field.label;
}

}  // namespace vimo

#endif  // VIMO_DESIGN_CARD_FORM_H_
