// The key codes as DOS gives them: a plain key is one byte, an extended key
// the byte kKeyExtended (0) followed by its scan code. The PC keyboard's
// numbers, named once here for the key decoder, the terminfo key table and
// every screen that reads keys.
#ifndef VIMO_CONSOLE_KEY_CODES_H_
#define VIMO_CONSOLE_KEY_CODES_H_

#include <cstdint>

namespace vimo {

// Plain key bytes with a name; letters, digits and signs are their
// characters.
inline constexpr uint8_t kKeyExtended = 0;  // a scan code follows
inline constexpr uint8_t kKeyBackspace = 8;
inline constexpr uint8_t kKeyTab = 9;
inline constexpr uint8_t kKeyCtrlEnter = 10;
inline constexpr uint8_t kKeyEnter = 13;
inline constexpr uint8_t kKeyEscape = 27;
inline constexpr uint8_t kKeyCtrlBackspace = 127;

// Scan codes, the second byte of an extended key.
// clang-format off
inline constexpr uint8_t kScanShiftTab = 15;

// ALT and a letter: the letter's place on the keyboard.
inline constexpr uint8_t
    kScanAltQ = 16, kScanAltW = 17, kScanAltE = 18, kScanAltR = 19, kScanAltT = 20,
    kScanAltY = 21, kScanAltU = 22, kScanAltI = 23, kScanAltO = 24, kScanAltP = 25,
    kScanAltA = 30, kScanAltS = 31, kScanAltD = 32, kScanAltF = 33, kScanAltG = 34,
    kScanAltH = 35, kScanAltJ = 36, kScanAltK = 37, kScanAltL = 38,
    kScanAltZ = 44, kScanAltX = 45, kScanAltC = 46, kScanAltV = 47, kScanAltB = 48,
    kScanAltN = 49, kScanAltM = 50;

// ALT and a key of the top row.
inline constexpr uint8_t
    kScanAlt1 = 120, kScanAlt2 = 121, kScanAlt3 = 122, kScanAlt4 = 123, kScanAlt5 = 124,
    kScanAlt6 = 125, kScanAlt7 = 126, kScanAlt8 = 127, kScanAlt9 = 128, kScanAlt0 = 129,
    kScanAltMinus = 130, kScanAltEquals = 131;

// The function keys alone and with SHIFT, CTRL and ALT.
inline constexpr uint8_t
    kScanF1 = 59, kScanF2 = 60, kScanF3 = 61, kScanF4 = 62, kScanF5 = 63,
    kScanF6 = 64, kScanF7 = 65, kScanF8 = 66, kScanF9 = 67, kScanF10 = 68,
    kScanShiftF1 = 84, kScanShiftF2 = 85, kScanShiftF3 = 86, kScanShiftF4 = 87,
    kScanShiftF5 = 88, kScanShiftF6 = 89, kScanShiftF7 = 90, kScanShiftF8 = 91,
    kScanShiftF9 = 92, kScanShiftF10 = 93,
    kScanCtrlF1 = 94, kScanCtrlF2 = 95, kScanCtrlF3 = 96, kScanCtrlF4 = 97, kScanCtrlF5 = 98,
    kScanCtrlF6 = 99, kScanCtrlF7 = 100, kScanCtrlF8 = 101, kScanCtrlF9 = 102,
    kScanCtrlF10 = 103,
    kScanAltF1 = 104, kScanAltF2 = 105, kScanAltF3 = 106, kScanAltF4 = 107, kScanAltF5 = 108,
    kScanAltF6 = 109, kScanAltF7 = 110, kScanAltF8 = 111, kScanAltF9 = 112,
    kScanAltF10 = 113,
    kScanF11 = 133, kScanF12 = 134, kScanShiftF11 = 135, kScanShiftF12 = 136,
    kScanCtrlF11 = 137, kScanCtrlF12 = 138, kScanAltF11 = 139, kScanAltF12 = 140;

// The cursor and editing keys alone and with CTRL and ALT; SHIFT leaves
// them as they are.
inline constexpr uint8_t
    kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77,
    kScanEnd = 79, kScanDown = 80, kScanPgDn = 81, kScanIns = 82, kScanDel = 83,
    kScanCtrlHome = 119, kScanCtrlUp = 141, kScanCtrlPgUp = 132, kScanCtrlLeft = 115,
    kScanCtrlRight = 116, kScanCtrlEnd = 117, kScanCtrlDown = 145, kScanCtrlPgDn = 118,
    kScanCtrlIns = 146, kScanCtrlDel = 147,
    kScanAltHome = 151, kScanAltUp = 152, kScanAltPgUp = 153, kScanAltLeft = 155,
    kScanAltRight = 157, kScanAltEnd = 159, kScanAltDown = 160, kScanAltPgDn = 161,
    kScanAltIns = 162, kScanAltDel = 163;
// clang-format on

}  // namespace vimo

#endif  // VIMO_CONSOLE_KEY_CODES_H_
