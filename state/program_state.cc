/*
 * Holds the variables the whole program shares, their reset, and its record files' directory.
 */
#include "state/program_state.h"

#include "console/lock_wait.h"
#include "console/platform.h"

namespace vimo {

ProgramState State;

void ResetProgramState() { State = ProgramState{}; }

RecordDirectory ProgramDirectory() { return {CurrentPlatform().disk, &ConsoleLockWaiter()}; }

}  // namespace vimo
