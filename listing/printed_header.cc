/*
 * Prints the label line field by field in card-form order when the output target is the printer;
 * for other targets it returns false before printing anything.
 */
#include "listing/printed_header.h"

#include "console/printer.h"
#include "design/card_form.h"
#include "os/numbers.h"
#include "state/program_state.h"

namespace vimo {

bool PrintListHeader(const DesignRecord& labels) {
  if (State.OutputTarget != Output::kPrinting && State.OutputTarget != Output::kPrinter)
    return false;
  Print(" ");
  PrintLineEnd();
  for (const CardFormField& field : kCardForm)
    Print(PadLeft(FieldLabel(labels, field), field.printed_header_width));
  Print(" ");
  PrintLineEnd();
  return true;
}

}  // namespace vimo
