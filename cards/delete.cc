#include "cards/delete.h"

#include <memory>
#include <string>
#include <string_view>

#include "cards/card_file.h"
#include "console/console.h"
#include "console/line_input.h"
#include "console/lock_wait.h"
#include "console/row_notice.h"
#include "os/cp865.h"
#include "os/run_error.h"
#include "records/import_rollback.h"
#include "records/record_file.h"
#include "state/program_state.h"
#include "state/screen_helpers.h"

namespace vimo {
namespace {

// The popup spans columns 10 to 50, so 41 dashes fill its width.
constexpr std::string_view kDashes = "-----------------------------------------"_cp;  // 41

// Deletes the card file `name`, as it stands on the disk, under its
// whole-file write lock: an import that another program runs into it is
// waited for (Escape gives up, with nothing deleted), one that was cut off
// is put back first, and the file goes to the desktop's trash, or, where
// the trash cannot take it, is removed with a word on row 24. What keeps
// the cut-off import from being put back (a directory under its record's
// name, a directory that cannot be written) is told, and nothing goes.
void RemoveCardFile(Disk& disk, const std::string& name) {
  std::unique_ptr<DiskFile> file;
  for (;;) {
    // Gone meanwhile, or only a file of another case left: nothing of what
    // was asked about is there to delete.
    if (disk.NameOnDisk(name) != name) return;
    const DiskError opened = disk.Open(name, /*writable=*/true, &file);
    if (opened == kFileNotFound) return;
    if (opened) RunError(opened, "sletning af", name);
    WaitForLock(*file, 0, 0, /*exclusive=*/true);
    // Another program may have put a new file in its place while the lock
    // was waited for: that one is the file of the name now.
    if (file->StillNamed()) break;
  }
  RollbackTrouble trouble;
  if (const DiskError error = RollBackInterruptedImport(disk, name, *file, &trouble)) {
    if (!trouble || trouble.kind == RollbackTrouble::Kind::kFailed)
      RunError(error, "sletning af", name);
    (void)file->Close();  // nothing was written to it
    ShowRollbackTrouble(trouble);
    return;
  }
  bool kept = false;
  if (const DiskError error = disk.MoveToTrash(name, *file, &kept))
    RunError(error, "sletning af", name);
  if (!kept) {
    if (const DiskError error = RemoveFile(disk, name)) RunError(error, "sletning af", name);
  }
  // Gone for good from the directory: a power cut does not bring it back.
  if (const DiskError error = disk.SyncDirectory()) RunError(error, "sletning af", name);
  if (const DiskError error = file->Close()) RunError(error, "sletning af", name);
  if (!kept)
    PostNotice("Filen kunne ikke lægges i papirkurven og er slettet"_cp,
               NoticeLasts::kUntilNextKey);
}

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
  Disk& disk = *ProgramDirectory().disk;
  // The file of another case that the name found is the one asked about,
  // by its own name; the typed name where it is spelt so.
  const std::string on_disk = disk.NameOnDisk(file_name);
  ClearWindow();
  WriteAt(6, 2, "          SLET FIL             "_cp);
  WriteAt(1, 3, kDashes);
  WriteAt(2, 5, "Slet filen '"_cp);
  WriteGlyphs(on_disk == file_name ? name : on_disk.substr(0, on_disk.size() - 4));
  Write("' j/n: "_cp);
  const uint8_t answer = ReadAnswer();
  if (answer != 'j' && answer != 'J') return;
  RemoveCardFile(disk, on_disk);
}

}  // namespace vimo
