#include "design/design_menu.h"

#include "console/console.h"
#include "design/colours.h"
#include "design/labels.h"
#include "design/main_menu_texts.h"
#include "os/cp865.h"
#include "state/screen_helpers.h"

namespace vimo {

void DesignMenu() {
  // A black-on-green box whatever the user's colours, shadow to the lower right.
  PopupBox(20, 6, 52, 22, 0, 2);
  ClearWindow();
  static constexpr PlacedText kLines[] = {
      {6, 2, "ÆNDRING AF DESIGN"_cp}, {6, 5, "1 - Hovedmenu"_cp}, {6, 6, "2 - Undermenu"_cp},
      {6, 7, "3 - Farver"_cp},        {6, 8, "4 - Fortryd"_cp},   {6, 11, "Indtast valg: "_cp},
  };
  WritePlaced(kLines);
  // An extended key's first code (0) is the key here; its scan code is left
  // for the main menu.
  const uint8_t key = GetKey();
  ResetColours();
  MainColours();
  switch (key) {
    case '1': EditMainMenu(); break;
    case '2': EditLabels(); break;
    case '3':
      EditColours();
      ClearWindow();
      break;
    default: break;
  }
}

}  // namespace vimo
