// The three design files and the two ways they are used: loaded (every
// record in file order, each applied or drawn in turn) and written by an
// editor (one whole record). DesignFile is never open between two routines.
#ifndef VIMO_DESIGN_DESIGN_FILE_H_
#define VIMO_DESIGN_DESIGN_FILE_H_

#include <functional>
#include <string_view>

namespace vimo {

// One design file: its name, what the first run says when it is missing,
// and the editor that designs it.
struct DesignLayout {
  std::string_view file_name;
  std::string_view missing_line;     // at (6, 6)
  std::string_view invitation_line;  // at (6, 7)
  void (*editor)();
};

extern const DesignLayout MainMenuDesign;  // design.001: heading, title, eight item texts
extern const DesignLayout LabelDesign;     // design.002: the four field labels
extern const DesignLayout ColourDesign;    // design.003: background and text colour

// Reads the layout's file record by record into the design record, calling
// `use` after each. A missing file first runs the first-run flow: its two
// lines, a key, the editor, then the file is opened again. Reading a record
// cut short ends the run, after the whole records before it were used.
// `mid_screen` is for a caller in the middle of a screen of its own (even
// inside a box): the flow then runs on the whole screen, cleared, and once
// the editor is done the caller's screen is put back as it stood (every
// cell, the window, the colours and the cursor), so that the caller goes on
// drawing it exactly as it does when the file is there.
void LoadDesign(const DesignLayout& layout, const std::function<void()>& use,
                bool mid_screen = false);

// The editor's frame: `edit` reads the layout's fields into the design
// record, which then replaces the file as one record. The new file takes
// the old one's place only once it is complete, so an editor that is
// interrupted leaves the old design as it was.
void WriteDesign(const DesignLayout& layout, void (*edit)());

// Removes the editors' temporary files that programs killed in the middle of
// an editor left behind (a program that is still editing keeps its own).
void RemoveStaleDrafts();

}  // namespace vimo

#endif  // VIMO_DESIGN_DESIGN_FILE_H_
