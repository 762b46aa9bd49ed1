#include "cards/card_file.h"

#include <optional>
#include <string>

#include "shell/platform/console.h"
#include "shell/platform/cp865.h"
#include "shell/platform/file_search.h"
#include "shell/platform/line_input.h"
#include "shell/program_state.h"
#include "shell/screen_helpers.h"

namespace vimo {

void ListCardFiles() {
  WriteAt(65, 5, "FILER"_cp);
  // Below the screen the move is ignored and each name follows the one
  // before it at the cursor.
  int row = 8;
  for (std::optional<std::string> name = SearchFirst("*.dat"); name; name = SearchNext()) {
    WriteAt(65, row++, *name);
  }
}

void AskCardFileName() {
  ListCardFiles();
  std::string name;
  do {
    MoveCursor(2, 24);
    ClearToRowEnd();
    Write("Indtast filnavn < max 8 karakterer >: "_cp);
    name = ReadLine(14);
  } while (name.size() > 8);
  State.CardFileName = name + ".dat";
  State.CardFile.Bind(State.CardFileName);
}

bool OpenCardFile() {
  AskCardFileName();
  return !State.CardFile.OpenRecordFile(kCardSize);
}

void ShowFileNotFound(int clear_from_column) {
  WriteAt(55, 2, "* Filen er ikke fundet *"_cp);
  MoveCursor(clear_from_column, 24);
  ClearToRowEnd();
  PressAnyKey();
}

void RunCardFileCommand(void (*command)(), bool at_end) {
  if (!OpenCardFile()) {
    ShowFileNotFound();
    return;
  }
  WriteChar(' ');
  if (at_end) SeekCardFileEnd();
  command();
  CloseCardFile();
}

void ClearCardBuffer() { State.CardBuffer.clear(); }

void LoadCardBuffer() {
  RecordFile& file = State.CardFile;
  State.CardBuffer.reserve(State.CardBuffer.size() +
                           static_cast<size_t>(file.RecordCount() - file.RecordPosition()));
  while (!CardFileAtEnd()) {
    CardRecord& card = State.CardBuffer.emplace_back();
    file.ReadRecord(&card);
  }
}

bool CardFileAtEnd() { return State.CardFile.NoWholeRecordLeft(); }

void CloseCardFile() { State.CardFile.CloseRecordFile(); }

void SeekCardFileEnd() { State.CardFile.SeekRecord(State.CardFile.RecordCount()); }

}  // namespace vimo
