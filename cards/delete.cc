#include "cards/delete.h"

#include <string>

#include "cards/card_file.h"
#include "console/console.h"
#include "console/line_input.h"
#include "os/cp865.h"
#include "os/run_error.h"
#include "records/record_file.h"
#include "state/program_state.h"
#include "state/screen_helpers.h"

namespace vimo {
namespace {

constexpr std::string_view kDashes = "-----------------------------------------"_cp;  // 41

}  // namespace

void DeleteCardFile() {
  ListCardFiles();
  PopupBox(10, 10, 50, 20, 0, 2);
  ClearWindow();
  WriteAt(6, 2, "SLET FIL - [ fortryd tast '!!!' ]"_cp);
  WriteAt(1, 3, kDashes);
  WriteLineEnd();
  WriteLineEnd();
  Write(" Indtast filnavn: "_cp);
  const std::string name = ReadLine(14);
  if (name == "!!!") return;

  // The file must exist and open for writing; a handle of our own tests it.
  const std::string file_name = name + ".dat";
  RecordFile file;
  file.Bind(ProgramDirectory(), file_name);
  if (file.OpenRecordFile(1)) {
    ClearWindow();
    MoveCursor(4, 5);
    WriteChar(7);
    Write("[* Filen '"_cp);
    WriteGlyphs(name);
    Write("' er ikke fundet *]"_cp);
    WaitMs(2500);
    return;
  }
  file.CloseRecordFile();
  ClearWindow();
  WriteAt(6, 2, "          SLET FIL             "_cp);
  WriteAt(1, 3, kDashes);
  WriteAt(2, 5, "Slet filen '"_cp);
  WriteGlyphs(name);
  Write("' j/n: "_cp);
  const uint8_t answer = ReadAnswer();
  if (answer != 'j' && answer != 'J') return;
  Disk& disk = *ProgramDirectory().disk;
  if (const DiskError error = RemoveFile(disk, file_name))
    RunError(error, "sletning af", file_name);
  // Gone for good: a power cut does not bring it back.
  if (const DiskError error = disk.SyncDirectory()) RunError(error, "sletning af", file_name);
}

}  // namespace vimo
