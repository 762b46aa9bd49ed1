/*
 * Defines the shared State and resets it by assigning a newly built value.
 */
#include "shell/program_state.h"

namespace vimo {

ProgramState State;

void ResetProgramState() { State = ProgramState{}; }

}  // namespace vimo
