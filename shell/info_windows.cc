#include "shell/info_windows.h"

#include <string_view>

#include "console/console.h"
#include "os/cp865.h"
#include "state/program_state.h"
#include "state/screen_helpers.h"

namespace vimo {
namespace {

// The rules are as wide as the 36-column boxes: writing one ends with the
// cursor wrapped to the next row, which never scrolls since row 14 is not
// the bottom.
constexpr std::string_view kDashes = "------------------------------------"_cp;
constexpr std::string_view kStars = "************************************"_cp;

constexpr PlacedText kInfoTexts[] = {
    {13, 2, "* INFO *"_cp},
    {1, 3, kDashes},
    {4, 5, "F1..............: Pause"_cp},
    {4, 6, "F2..............: Ur"_cp},
    {4, 7, "F3..............: Design"_cp},
    {4, 8, "F4..............: Lyd fra/til"_cp},
    {4, 9, "F5..............: Slet fil"_cp},
    {4, 10, "ALT-H...........: Opretfil hjælp"_cp},
    {4, 11, "O...............: Om programmet"_cp},
    {4, 12, "I...............: Dette vindue"_cp},
    {4, 13, "ALT-Q...........: Ud til dos"_cp},
    {1, 14, kDashes},
    {8, 15, "* Tryk på en tast *"_cp},
};

constexpr PlacedText kAboutTexts[] = {
    {10, 2, "OM VIMO Vizevuri"_cp},
    {1, 3, kStars},
    {9, 6, "       af         "_cp},
    {9, 7, "Programforfatter"_cp},
    {9, 9, "    skrevet i     "_cp},
    {9, 10, "  C++20 og GCC  "_cp},  // the tool the program is built with
    {1, 14, kStars},
    {10, 15, "Tryk på en tast"_cp},
};

}  // namespace

void InfoWindow() {
  PopupBox(5, 5, 40, 20, 0, 2);
  ClearWindow();
  WritePlaced(kInfoTexts);
  WaitUntilKeyWaiting();
}

void AboutWindow() {
  PopupBox(10, 5, 45, 20, 0, 2);
  ClearWindow();
  WritePlaced(kAboutTexts);
  WaitUntilKeyWaiting();
}

void AskSound() {
  PopupBox(20, 10, 50, 12, 0, 2);
  ClearWindow();
  WriteAt(2, 2, "Ønskes lyd j/n: "_cp);
  // The byte as typed: after an extended key that is its 0, and the scan
  // code stays waiting for the main menu.
  State.SoundSwitch = GetKey();
}

}  // namespace vimo
