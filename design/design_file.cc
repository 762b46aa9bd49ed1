#include "design/design_file.h"

#include <string>

#include "design/colours.h"
#include "design/labels.h"
#include "design/main_menu_texts.h"
#include "shell/platform/console.h"
#include "shell/platform/cp865.h"
#include "shell/platform/record_file.h"
#include "shell/platform/run_error.h"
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

void WriteDesign(const DesignLayout& layout, void (*edit)()) {
  RecordFile& file = State.DesignFile;
  std::string draft = ".";
  draft += layout.file_name;
  draft += ".tmp";
  file.Bind(draft);
  if (const DiskError error = file.CreateRecordFile(kDesignRecordSize))
    RunError(error, "oprettelse af", layout.file_name);
  edit();
  file.WriteRecord(&State.Design);
  file.CloseRecordFile();
  if (const DiskError error = RenameFile(draft, layout.file_name))
    RunError(error, "omdøbning til", layout.file_name);
}

}  // namespace vimo
