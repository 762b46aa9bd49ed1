/*
 * Prompts for cards and appends each one to the open card file before asking whether to go on. The
 * fields are typed straight into State.CurrentCard, so the last card stays there afterwards. An
 * answer other than n or N, an empty one included, takes another card.
 */
#include "cards/add.h"

#include <string>

#include "cards/card_entry.h"
#include "cards/card_file.h"
#include "console/console.h"
#include "console/line_input.h"
#include "design/card_form.h"
#include "design/labels.h"
#include "os/cp865.h"
#include "state/program_state.h"
#include "state/screen_helpers.h"

namespace vimo {

void AddCards() {
  CardRecord& card = State.CurrentCard;
  // Nothing is asked while another program keeps the file from being written.
  State.CardFile.AwaitWholeFileLock(/*exclusive=*/true);
  ClearWindow();
  ShowEntryLabels();
  WriteAt(6, 5, "TILFØJELSE AF DATA TIL KARTOTEK"_cp);
  uint8_t answer;
  do {
    MoveCursor(2, 24);
    ClearToRowEnd();
    card.Name = ReadEntryField(kNameForm, kNameForm.add_capacity);
    card.Field2 = ReadEntryField(kField2Form, kField2Form.add_capacity);
    std::string field3;
    do {
      field3 = ReadEntryField(kField3Form, kField3Form.add_capacity);
      // Stored before its length is checked; a text that is too long is overwritten by the next
      // attempt.
      card.Field3 = field3;
    } while (field3.size() > kAddedField3Longest);
    card.Number = ReadEntryNumber(kNumberForm.add_capacity);
    // Leaves without asking for more; cards appended earlier are not taken back.
    if (!State.CardFile.AppendRecord(&card)) {
      ShowFileNotFound();  // removed or replaced by another program
      return;
    }
    Beep();
    WriteAt(2, 24, "Flere tilføjelser?  j/n: "_cp);
    answer = ReadAnswer();
  } while (answer != 'n' && answer != 'N');
}

}  // namespace vimo
