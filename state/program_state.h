// The program-wide variables, in one place. Every one of them starts empty;
// a test starts from a fresh program by resetting this and the platform.
#ifndef VIMO_STATE_PROGRAM_STATE_H_
#define VIMO_STATE_PROGRAM_STATE_H_

#include <cstdint>
#include <vector>

#include "records/card_record.h"
#include "records/counted_string.h"
#include "records/design_record.h"
#include "records/record_file.h"

namespace vimo {

// Where a listing goes: OutputTarget holds one of these letters, or any other
// key typed at the output choice, upper-cased, as its byte.
enum class Output : uint8_t {
  kNone = 0,        // before the main menu's first turn
  kMainMenu = 'f',  // set by the main menu at every turn
  kPrinting = 'p',  // the printer listing, while it prints
  kPrinter = 'P',   // P at the output choice
  kScreen = 'S',    // S at the output choice
};

struct ProgramState {
  // The working card: filled by the entry screens, read into by the editors.
  CardRecord CurrentCard{};
  // The page of cards a listing shows, in file order.
  std::vector<CardRecord> CardBuffer;
  // The one card file a command works on, and its name with ".dat".
  RecordFile CardFile;
  CountedString<14> CardFileName{};

  // The one design record in memory, and the handle of the design files.
  DesignRecord Design{};
  RecordFile DesignFile;

  // Where a listing goes.
  Output OutputTarget = Output::kNone;
  // The sound answer as typed; 'n' and 'N' silence Beep. 0 (nothing typed,
  // or an extended key's first code) lets it sound.
  uint8_t SoundSwitch = 0;
  // Whether the program has said, at the first card file it opened, why
  // its directory is not safe between machines (Disk::SharingProblem).
  bool SharingProblemTold = false;
};

extern ProgramState State;

// Starts the program afresh: every variable empty, no file open.
void ResetProgramState();

// The program's directory, for binding its record files: the console's
// disk, with the console's way of waiting for another program's locks.
RecordDirectory ProgramDirectory();

}  // namespace vimo

#endif  // VIMO_STATE_PROGRAM_STATE_H_
