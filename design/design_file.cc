#include "design/design_file.h"

#include <string>
#include <utility>

#include "design/colours.h"
#include "design/labels.h"
#include "design/main_menu_texts.h"
#include "platform/console.h"
#include "platform/cp865.h"
#include "platform/platform.h"
#include "platform/record_file.h"
#include "platform/run_error.h"
#include "shell/program_state.h"
#include "shell/screen_helpers.h"

namespace vimo {

const DesignLayout MainMenuDesign = {
    "design.001",
    "Filen 'design.001' (hovedmenu) er ikke fundet"_cp,
    "Tryk på en tast og vælg hovedmenu punkter"_cp,
    EditMainMenu,
};

const DesignLayout LabelDesign = {
    "design.002",
    "Filen 'design.002' (undermenu) er ikke fundet"_cp,
    "Tryk på en tast og vælg undermenu punkter"_cp,
    EditLabels,
};

const DesignLayout ColourDesign = {
    "design.003",
    "Filen 'design.003' (farver) er ikke fundet"_cp,
    "Tryk på en tast og vælg farver"_cp,
    EditColours,
};

void LoadDesign(const DesignLayout& layout, void (*use)(), bool full_screen_if_missing) {
  RecordFile& file = State.DesignFile;
  file.Bind(layout.file_name);
  if (file.OpenRecordFileForReading(kDesignRecordSize)) {
    if (full_screen_if_missing) {
      SetWindow(1, 1, 80, 25);
      ClearWindow();
    }
    WriteAt(6, 6, layout.missing_line);
    WriteAt(6, 7, layout.invitation_line);
    PressAnyKey();
    layout.editor();
    file.Bind(layout.file_name);
    if (const DiskError error = file.OpenRecordFileForReading(kDesignRecordSize))
      RunError(error, "åbning af", layout.file_name);
  }
  while (!file.AtEnd()) {
    file.ReadRecord(&State.Design);
    use();
  }
  file.CloseRecordFile();
}

namespace {

// The prefix of the editor's temporary files: ".design.001.tmp" and so on.
std::string DraftPrefix(const DesignLayout& layout) {
  return "." + std::string(layout.file_name) + ".tmp";
}

// The editor's draft, removed on every way out but its rename into place.
class Draft {
 public:
  explicit Draft(std::string name) : name_(std::move(name)) {}
  Draft(const Draft&) = delete;
  Draft& operator=(const Draft&) = delete;
  ~Draft() {
    if (name_.empty()) return;
    State.DesignFile = RecordFile();       // closed without a word: the run is ending
    static_cast<void>(RemoveFile(name_));  // a draft that cannot go stays hidden
  }
  const std::string& name() const { return name_; }
  void Placed() { name_.clear(); }

 private:
  std::string name_;
};

}  // namespace

void WriteDesign(const DesignLayout& layout, void (*edit)()) {
  RecordFile& file = State.DesignFile;
  // Both the draft and the file it replaces must be writable before the
  // first question, so a failure comes before the user has typed anything.
  if (const DiskError error =
          file.CreateTemporaryRecordFile(DraftPrefix(layout), kDesignRecordSize))
    RunError(error, "oprettelse af", layout.file_name);
  Draft draft(file.name());
  if (const DiskError error = CheckReplaceable(layout.file_name))
    RunError(error, "oprettelse af", layout.file_name);
  edit();
  file.WriteRecord(&State.Design);
  // The new record is on the disk before its name is: a power cut leaves
  // the old design or the new one, never an empty or cut file.
  file.SyncRecordFile();
  // Renamed while still open: an open draft is in use, and no program
  // starting meanwhile takes it for a stale one.
  if (const DiskError error = RenameFile(draft.name(), layout.file_name))
    RunError(error, "omdøbning til", layout.file_name);
  draft.Placed();
  if (const DiskError error = SyncDirectory()) RunError(error, "omdøbning til", layout.file_name);
  file.CloseRecordFile();
}

void RemoveStaleDrafts() {
  for (const DesignLayout* layout : {&MainMenuDesign, &LabelDesign, &ColourDesign})
    CurrentPlatform().disk->RemoveStaleTemporaries(DraftPrefix(*layout));
}

}  // namespace vimo
