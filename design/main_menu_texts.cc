/*
 * Draws the main menu's ten texts and asks for new ones. ShowMainMenu has LoadDesign fill
 * State.Design and then run DrawMenuTexts; EditMainMenu has WriteDesign run EditMenuTexts and then
 * store what it put into State.Design. kItems gives both directions the same order of the eight
 * items.
 */
#include "design/main_menu_texts.h"

#include <string_view>

#include "console/console.h"
#include "console/line_input.h"
#include "design/design_file.h"
#include "os/cp865.h"
#include "state/program_state.h"
#include "state/screen_helpers.h"

namespace vimo {
namespace {

using MenuText = CountedString<20> DesignRecord::*;

// The eight item texts, in menu order.
constexpr MenuText kItems[] = {
    &DesignRecord::ItemText1, &DesignRecord::ItemText2, &DesignRecord::ItemText3,
    &DesignRecord::ItemText4, &DesignRecord::ItemText5, &DesignRecord::ItemText6,
    &DesignRecord::ItemText7, &DesignRecord::ItemText8,
};

void DrawMenuTexts() {
  const DesignRecord& d = State.Design;
  // Clears again after loading, so that nothing written while a missing file is designed stays
  // among the texts.
  ClearWindow();
  WriteAt(2, 2, d.Heading);
  WriteAt(6, 5, d.MenuTitle);
  for (int i = 0; i < 8; ++i) WriteAt(10, 8 + i, d.*kItems[i]);
}

void AskText(int row, std::string_view prompt, CountedString<20>& field) {
  WriteAt(6, row, prompt);
  // Reads twenty characters at most, the capacity of the field.
  field = ReadLine(20);
}

void EditMenuTexts() {
  DesignRecord& d = State.Design;
  WriteAt(6, 3, "DESIGN AF HOVEDMENU"_cp);
  AskText(5, "Indtast navn på overskrift: "_cp, d.Heading);
  AskText(7, "Indtast navn på hovedmenu: "_cp, d.MenuTitle);
  static constexpr std::string_view kPrompts[] = {
      // clang-format off
      "1 - Oprette kartotek: "_cp,
      "2 - Tilføje < navn >: "_cp,
      "3 - Hente < navn > til skærm: "_cp,
      "4 - Finde/opdatere bestemt < navn >: "_cp,
      "5 - Ændre/opdatere oplysninger: "_cp,
      "6 - Sortere alfabetisk: "_cp,
      "7 - Udtage dele af kartotek:"_cp,
      "8 - Afslutte og retunere til dos (ALT-Q): "_cp,
      // clang-format on
  };
  // Prompt i and item i belong together, both on row 8 + i: the fifth item, i = 4, is asked for
  // and later drawn on row 12.
  for (int i = 0; i < 8; ++i) AskText(8 + i, kPrompts[i], d.*kItems[i]);
}

}  // namespace

void ShowMainMenu() {
  ClearWindow();
  LoadDesign(MainMenuDesign, DrawMenuTexts);
}

void EditMainMenu() {
  ClearWindow();
  WriteDesign(MainMenuDesign, EditMenuTexts);
}

}  // namespace vimo
