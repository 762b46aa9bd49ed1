#include "design/design_file.h"

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/platform.h"
#include "console/screen.h"
#include "design/colours.h"
#include "design/labels.h"
#include "design/main_menu_texts.h"
#include "os/cp865.h"
#include "os/disk.h"
#include "os/name_case.h"
#include "os/run_error.h"
#include "records/record_file.h"
#include "state/program_state.h"
#include "state/screen_helpers.h"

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

void LoadDesign(const DesignLayout& layout, const std::function<void()>& use, bool mid_screen) {
  RecordFile& file = State.DesignFile;
  file.Bind(ProgramDirectory(), layout.file_name);
  if (file.OpenRecordFileForReading(kDesignRecordSize)) {
    // The caller's screen as it stands, to be put back once the editor is
    // done: what the caller draws next then lands on it as on any later run.
    const ScreenModel caller_screen = CurrentPlatform().screen;
    if (mid_screen) {
      SetWindow(1, 1, 80, 25);
      ClearWindow();
    }
    WriteAt(6, 6, layout.missing_line);
    WriteAt(6, 7, layout.invitation_line);
    PressAnyKey();
    layout.editor();
    if (mid_screen) CurrentPlatform().screen = caller_screen;
    file.Bind(ProgramDirectory(), layout.file_name);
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

// The prefix of the editor's temporary files beside the design file named
// `file_name`: ".design.001.tmp" and so on.
std::string DraftPrefix(std::string_view file_name) {
  return "." + std::string(file_name) + ".tmp";
}

// The editor's draft, removed on every way out but its rename into place.
class Draft {
 public:
  explicit Draft(std::string name) : name_(std::move(name)) {}
  Draft(const Draft&) = delete;
  Draft& operator=(const Draft&) = delete;
  ~Draft() {
    if (name_.empty()) return;
    State.DesignFile = RecordFile();  // closed without a word: the run is ending
    static_cast<void>(
        RemoveFile(*CurrentPlatform().disk, name_));  // a draft that cannot go stays hidden
  }
  const std::string& name() const { return name_; }
  void Placed() { name_.clear(); }

 private:
  std::string name_;
};

}  // namespace

void WriteDesign(const DesignLayout& layout, void (*edit)()) {
  RecordFile& file = State.DesignFile;
  // A design file whose name differs in case only (DESIGN.001) is replaced
  // under its own name, and the draft is named after it.
  Disk& disk = *CurrentPlatform().disk;
  const std::string target = disk.NameOnDisk(layout.file_name);
  // Both the draft and the file it replaces must be writable before the
  // first question, so a failure comes before the user has typed anything.
  if (const DiskError error = file.CreateTemporaryRecordFile(
          ProgramDirectory(), DraftPrefix(target), kDesignRecordSize))
    RunError(error, "oprettelse af", layout.file_name);
  Draft draft(file.name());
  if (const DiskError error = CheckReplaceable(disk, target))
    RunError(error, "oprettelse af", layout.file_name);
  edit();
  file.WriteRecord(&State.Design);
  // The new record is on the disk before its name is: a power cut leaves
  // the old design or the new one, never an empty or cut file.
  file.SyncRecordFile();
  // Renamed while still open: an open draft is in use, and no program
  // starting meanwhile takes it for a stale one.
  if (const DiskError error = RenameFile(disk, draft.name(), target))
    RunError(error, "omdøbning til", layout.file_name);
  draft.Placed();
  if (const DiskError error = disk.SyncDirectory())
    RunError(error, "omdøbning til", layout.file_name);
  file.CloseRecordFile();
}

void RemoveStaleDrafts() {
  // The drafts of design files of any case: ".design.001.tmp" and
  // ".DESIGN.001.tmp" alike.
  Disk& disk = *CurrentPlatform().disk;
  const std::vector<std::string> names = disk.List();
  std::set<std::string> prefixes;
  for (const DesignLayout* layout : {&MainMenuDesign, &LabelDesign, &ColourDesign}) {
    const std::string prefix = DraftPrefix(layout->file_name);
    prefixes.insert(prefix);
    for (const std::string& name : names) {
      const std::string_view spelt = std::string_view(name).substr(0, prefix.size());
      if (SameNameIgnoringCase(spelt, prefix)) prefixes.emplace(spelt);
    }
  }
  for (const std::string& prefix : prefixes) disk.RemoveStaleTemporaries(prefix);
}

}  // namespace vimo
