// The card file a command works on, and the routines every card-file
// command begins and ends with.
#ifndef VIMO_CARDS_CARD_FILE_H_
#define VIMO_CARDS_CARD_FILE_H_

#include <cstddef>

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

// Runs `command` on a card file the user picks: opens it, moves to its end
// first when `at_end`, runs the command and closes the file. A file that
// cannot be opened gives the banner instead.
void RunCardFileCommand(void (*command)(), bool at_end = false);

// Empties CardBuffer and gives the memory a command freed back to the
// system; the main menu does this at every turn.
void ClearCardBuffer();
// Reads the next page of at most `cards` whole cards of CardFile, from the
// position on, into CardBuffer in place of the page before. Returns whether
// it read any. A listing reads page by page, so it holds one page whatever
// the size of the file.
bool LoadCardPage(size_t cards);
// Whether no whole card is left to read in CardFile. A short tail (a file
// whose length is not a multiple of 95) is not a card and is never read.
bool CardFileAtEnd();

void CloseCardFile();
// Moves CardFile to just after its last whole card, where a new card goes.
void SeekCardFileEnd();

}  // namespace vimo

#endif  // VIMO_CARDS_CARD_FILE_H_
