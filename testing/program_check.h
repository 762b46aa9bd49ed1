// Checks on whole runs of the program on the virtual console, shared by the
// program's fuzz target and the random-key soak: the directory stays sound,
// a run ends only as its faults allow, and the screen reaches the terminal
// without a stray control byte.
#ifndef VIMO_TESTING_PROGRAM_CHECK_H_
#define VIMO_TESTING_PROGRAM_CHECK_H_

#include <map>
#include <set>
#include <string>

#include "console/screen.h"
#include "testing/memory_disk.h"
#include "testing/virtual_console.h"

namespace vimo {

// The faults a run was given, which decide how it may end.
struct RunFaults {
  bool disk_budget = false;     // writes fail once a budget is spent: 101
  bool printer_fails = false;   // the printer stops taking bytes: 160 in a listing
  bool damaged_design = false;  // a design file cut inside a record: 100
};

// What the directory held before a run, and what must hold of it after.
class DirectoryGuard {
 public:
  explicit DirectoryGuard(const MemoryDisk& disk);

  // Empty when the directory is sound, otherwise what is wrong:
  // - every name is a plain name of the directory;
  // - a file that is none of the program's (not a card file, a design file
  //   or a temporary file of an editor) is there and unchanged;
  // - a card file is a whole number of cards and a design file a whole
  //   number of records, unless it was already damaged before the run.
  std::string Problems(const MemoryDisk& disk) const;
  // As Problems, once a run has ended however it ended: no editor's
  // temporary file is left either.
  std::string ProblemsAfterRun(const MemoryDisk& disk) const;

 private:
  std::map<std::string, std::string> others_;  // files that are none of the program's
  std::set<std::string> damaged_;
};

// Whether `name` is a card file, a design file or an editor's temporary file,
// in either case of its letters.
bool IsProgramFile(const std::string& name);

// Empty when the run ended as the faults allow: on its own (menu 8, ALT-Q)
// or at the end of the script, or with the run-time error of a fault given,
// reported on one line.
std::string EndProblems(const RunResult& result, const RunFaults& faults);

// Empty when `screen` renders to an xterm-like terminal as printable text
// and the terminal's own codes only, showing exactly the screen.
std::string ScreenProblems(const ScreenModel& screen);

}  // namespace vimo

#endif  // VIMO_TESTING_PROGRAM_CHECK_H_
