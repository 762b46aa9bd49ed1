/*
 * Carries a command on a card file from the name prompt to the closing of the file.
 * RunCardFileCommand is the frame: it opens or creates the file, shows why if that fails, and
 * otherwise runs the command and closes the file. The steps share State.CardFile, which must be
 * bound to a name before it is opened or created; asking for the name does that, while the create
 * path relies on an earlier binding. Listings read cards through State.CardBuffer, one page at a
 * time.
 */
#include "cards/card_file.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/file_search.h"
#include "console/line_input.h"
#include "console/platform.h"
#include "console/row_notice.h"
#include "os/cp865.h"
#include "os/memory.h"
#include "os/run_error.h"
#include "state/program_state.h"
#include "state/screen_helpers.h"

namespace vimo {

void ListCardFiles() {
  WriteAt(65, 5, "FILER"_cp);
  // Below the screen the move is ignored and each name follows the one
  // before it at the cursor.
  int row = 8;
  for (std::optional<std::string> name = SearchFirst("*.dat"); name; name = SearchNext()) {
    MoveCursor(65, row++);
    WriteGlyphs(*name);  // a name from the directory is data, never a cursor move or a bell
  }
}

void AskCardFileName() {
  ListCardFiles();
  std::string name;
  do {
    MoveCursor(2, 24);
    ClearToRowEnd();
    Write("Indtast filnavn < max 8 karakterer >: "_cp);
    // Up to 14 characters are accepted so that a name of 9 is seen to be too long and asked for
    // again, not silently cut to 8.
    name = ReadLine(14);
  } while (name.size() > 8);
  State.CardFileName = name + ".dat";
  State.CardFile.Bind(ProgramDirectory(), State.CardFileName);
}

bool OpenCardFile() {
  AskCardFileName();
  // OpenRecordFile returns 0 when it succeeds, hence the negation.
  return !State.CardFile.OpenRecordFile(kCardSize);
}

void TellSharingProblem() {
  if (State.SharingProblemTold) return;
  // Set before the disk is asked, so the question is put once a run even when there is no problem
  // to tell of.
  State.SharingProblemTold = true;
  const std::string problem = CurrentPlatform().disk->SharingProblem();
  if (!problem.empty()) PostNotice(Utf8ToCp865(problem), NoticeLasts::kUntilNextKey);
}

void ShowFileNotFound(int clear_from_column) {
  WriteAt(55, 2, "* Filen er ikke fundet *"_cp);
  MoveCursor(clear_from_column, 24);
  ClearToRowEnd();
  PressAnyKey();
}

namespace {

// What has a rollback record's name, when it is no file.
std::string_view EntryWord(EntryKind entry) {
  switch (entry) {
    case EntryKind::kDirectory: return "en mappe"_cp;
    case EntryKind::kLink: return "et symbolsk link"_cp;
    case EntryKind::kPipe: return "et navngivet rør"_cp;
    default: return "noget andet"_cp;
  }
}

}  // namespace

void ShowRollbackTrouble(const RollbackTrouble& trouble) {
  std::string text;
  if (trouble.kind == RollbackTrouble::Kind::kNotAFile) {
    text = SpeltNameToCp865(trouble.record) + std::string(" er "_cp) +
           std::string(EntryWord(trouble.entry)) +
           std::string(" og ikke en fil: intet kan skrives"_cp);
  } else {
    text = "Kan ikke rydde op efter en afbrudt import: "_cp;
    // Only a removal that was denied is put down to a write-protected directory; other errors are
    // told by their code.
    text +=
        trouble.kind == RollbackTrouble::Kind::kCannotRemove && trouble.error == kFileAccessDenied
            ? std::string("mappen er skrivebeskyttet"_cp)
            : Utf8ToCp865(RunErrorMeaning(trouble.error.code()));
  }
  // Code page 865 has one byte for each character, so the cut at 79 cannot split one.
  PostNotice(std::string_view(text).substr(0, 79), NoticeLasts::kUntilNextKey);
  PressAnyKey();
}

void RunCardFileCommand(const std::function<void()>& command, const CardFileFrame& frame) {
  const bool opened = frame.opening == CardFileOpening::kOpen
                          ? OpenCardFile()
                          : !State.CardFile.CreateRecordFile(kCardSize);
  if (!opened) {
    if (const RollbackTrouble& trouble = State.CardFile.rollback_trouble()) {
      ShowRollbackTrouble(trouble);
    } else {
      ShowFileNotFound(frame.clear_from_column);
    }
    return;
  }
  // Nothing is typed for a file that cannot be written.
  if (frame.writes) {
    if (const RollbackTrouble trouble = State.CardFile.ClearForWriting()) {
      ShowRollbackTrouble(trouble);
      // The file is already open at this point, so this early return has to close it itself.
      CloseCardFile();
      return;
    }
  }
  TellSharingProblem();
  // The old cards of a file emptied go to the trash; where they could not,
  // row 24 says so until the next key.
  if (State.CardFile.emptied() == RecordFile::Emptied::kNotKept)
    PostNotice("Filen kunne ikke lægges i papirkurven og er tømt"_cp, NoticeLasts::kUntilNextKey);
  WriteChar(' ');
  if (frame.before) frame.before();
  command();
  CloseCardFile();
}

void ClearCardBuffer() {
  // Swapping with an empty vector gives up the capacity too, which clear() would keep; only then
  // is there memory for the next call to release.
  std::vector<CardRecord>().swap(State.CardBuffer);
  ReleaseFreeMemory();
}

bool LoadCardPage(RecordFile& file, size_t cards) {
  State.CardBuffer.clear();
  const char* records = nullptr;
  while (State.CardBuffer.size() < cards) {
    // Fewer records may be ready than the page has room for, so the loop goes on until the page is
    // full or none is left. With pages of 2, a file of 3 cards gives 2, then 1, then false with an
    // empty buffer.
    const size_t ready = std::min(file.PeekRecords(&records), cards - State.CardBuffer.size());
    if (ready == 0) break;
    const size_t at = State.CardBuffer.size();
    State.CardBuffer.resize(at + ready);
    // Copied byte for byte, so CardRecord must have exactly the layout of a card in the file. The
    // copy is made before SkipRecords moves the file on from these records.
    std::memcpy(&State.CardBuffer[at], records, ready * sizeof(CardRecord));
    file.SkipRecords(ready);
  }
  return !State.CardBuffer.empty();
}

bool CardFileAtEnd() { return State.CardFile.NoWholeRecordLeft(); }

void CloseCardFile() { State.CardFile.CloseRecordFile(); }

// Positions count from 0, so with 2 whole cards this is position 2, where a short tail would
// begin.
void SeekCardFileEnd() { State.CardFile.SeekRecord(State.CardFile.RecordCount()); }

}  // namespace vimo
