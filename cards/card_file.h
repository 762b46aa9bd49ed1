// The card file a command works on, and the routines every card-file
// command begins and ends with.
#ifndef VIMO_CARDS_CARD_FILE_H_
#define VIMO_CARDS_CARD_FILE_H_

#include <cstddef>
#include <functional>

#include "records/record_file.h"

namespace vimo {

// "FILER" at (65, 5) and the names of the card files (*.dat) at column 65
// from row 8 down, over whatever the screen shows.
void ListCardFiles();

// Lists the card files, asks for a name of at most 8 characters on row 24
// and binds CardFile to it with ".dat" appended. Opens nothing.
void AskCardFileName();

// Asks for the name and opens that card file for reading and writing at its
// first card. Returns whether it opened; a failure is the caller's to show.
bool OpenCardFile();

// The answer to a card file that cannot be opened or created: the banner at
// (55, 2), row 24 cleared from `clear_from_column`, and a key.
void ShowFileNotFound(int clear_from_column = 2);
// Once a run, at the first card file opened: where the directory's file
// system shares no locks between machines, row 24 says so until the next
// key.
void TellSharingProblem();

// How a command gets its card file.
enum class CardFileOpening {
  kOpen,    // OpenCardFile: asks for the name and opens the existing file
  kCreate,  // creates the file CardFile is bound to, or empties it
};

// The answer to a rollback record that keeps a command from writing the
// card file (records/import_rollback.h): what is wrong, as a notice on row
// 24, and a key.
void ShowRollbackTrouble(const RollbackTrouble& trouble);

// What differs between the commands that run in the card-file frame.
struct CardFileFrame {
  CardFileOpening opening = CardFileOpening::kOpen;
  int clear_from_column = 2;   // of row 24, under the banner
  void (*before)() = nullptr;  // runs between the blank and the command
  bool writes = false;         // the command may write the file
};

// The frame of every command on one card file: gets the file as `frame`
// says; a file that cannot be opened or created gives the banner (row 24
// cleared from the frame's column) and a key, and the command does not run;
// so does a rollback record in the way of a create or, for a command that
// writes, of its first write (ShowRollbackTrouble instead of the banner).
// Otherwise one blank is written at the cursor (where the name or answer was
// typed), the frame's step before the command and `command` run, and the
// file is closed.
void RunCardFileCommand(const std::function<void()>& command, const CardFileFrame& frame = {});

// Empties CardBuffer and gives the memory a command freed back to the
// system; the main menu does this at every turn.
void ClearCardBuffer();
// Reads the next page of at most `cards` whole cards of `file`, from its
// position on, into CardBuffer in place of the page before. Returns whether
// it read any. A listing reads page by page, so it holds one page whatever
// the size of the file.
bool LoadCardPage(RecordFile& file, size_t cards);
// Whether no whole card is left to read in CardFile. A short tail (a file
// whose length is not a multiple of 95) is not a card and is never read.
bool CardFileAtEnd();

void CloseCardFile();
// Moves CardFile to just after its last whole card, where a new card goes.
void SeekCardFileEnd();

}  // namespace vimo

#endif  // VIMO_CARDS_CARD_FILE_H_
