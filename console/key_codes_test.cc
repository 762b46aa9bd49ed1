// The key numbers themselves, as DOS gives them: the program's menus, the
// key decoder and the terminfo key table all rely on these.
#include "console/key_codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string_view>

namespace vimo {
namespace {

// Pins each key constant to a number written out by hand, so that an accidental edit in the header
// fails here instead of showing up as a wrong key in a menu. One table pairs a constant's name and
// value with the expected number, and a single loop walks it twice over in purpose: it compares
// value with number, and it gathers the scan codes to prove that no two are alike. A constant is
// covered only through its row, so a new key needs a row here as well as its definition. The
// checks do not stop the test, so one run reports every wrong row.
TEST(KeyCodes, TheNumbersOfThePcKeyboard) {
  const struct {
    // Not only a label for failure messages: its prefix decides whether the row takes part in the
    // uniqueness check below, so it must be spelt as the constant is.
    const char* name;
    uint8_t code;
    // The literal, never the constant again, or the comparison would hold whatever the header
    // says.
    int number;
  } kCodes[] = {
      // clang-format off
      {"kKeyExtended", kKeyExtended, 0},
      {"kKeyBackspace", kKeyBackspace, 8},
      {"kKeyTab", kKeyTab, 9},
      {"kKeyCtrlEnter", kKeyCtrlEnter, 10},
      {"kKeyEnter", kKeyEnter, 13},
      {"kKeyEscape", kKeyEscape, 27},
      {"kKeyCtrlBackspace", kKeyCtrlBackspace, 127},
      {"kScanShiftTab", kScanShiftTab, 15},
      {"kScanAltQ", kScanAltQ, 16},
      {"kScanAltW", kScanAltW, 17},
      {"kScanAltE", kScanAltE, 18},
      {"kScanAltR", kScanAltR, 19},
      {"kScanAltT", kScanAltT, 20},
      {"kScanAltY", kScanAltY, 21},
      {"kScanAltU", kScanAltU, 22},
      {"kScanAltI", kScanAltI, 23},
      {"kScanAltO", kScanAltO, 24},
      {"kScanAltP", kScanAltP, 25},
      {"kScanAltA", kScanAltA, 30},
      {"kScanAltS", kScanAltS, 31},
      {"kScanAltD", kScanAltD, 32},
      {"kScanAltF", kScanAltF, 33},
      {"kScanAltG", kScanAltG, 34},
      {"kScanAltH", kScanAltH, 35},
      {"kScanAltJ", kScanAltJ, 36},
      {"kScanAltK", kScanAltK, 37},
      {"kScanAltL", kScanAltL, 38},
      {"kScanAltZ", kScanAltZ, 44},
      {"kScanAltX", kScanAltX, 45},
      {"kScanAltC", kScanAltC, 46},
      {"kScanAltV", kScanAltV, 47},
      {"kScanAltB", kScanAltB, 48},
      {"kScanAltN", kScanAltN, 49},
      {"kScanAltM", kScanAltM, 50},
      {"kScanAlt1", kScanAlt1, 120},
      {"kScanAlt2", kScanAlt2, 121},
      {"kScanAlt3", kScanAlt3, 122},
      {"kScanAlt4", kScanAlt4, 123},
      {"kScanAlt5", kScanAlt5, 124},
      {"kScanAlt6", kScanAlt6, 125},
      {"kScanAlt7", kScanAlt7, 126},
      {"kScanAlt8", kScanAlt8, 127},
      {"kScanAlt9", kScanAlt9, 128},
      {"kScanAlt0", kScanAlt0, 129},
      {"kScanAltMinus", kScanAltMinus, 130},
      {"kScanAltEquals", kScanAltEquals, 131},
      {"kScanF1", kScanF1, 59},
      {"kScanF2", kScanF2, 60},
      {"kScanF3", kScanF3, 61},
      {"kScanF4", kScanF4, 62},
      {"kScanF5", kScanF5, 63},
      {"kScanF6", kScanF6, 64},
      {"kScanF7", kScanF7, 65},
      {"kScanF8", kScanF8, 66},
      {"kScanF9", kScanF9, 67},
      {"kScanF10", kScanF10, 68},
      {"kScanShiftF1", kScanShiftF1, 84},
      {"kScanShiftF2", kScanShiftF2, 85},
      {"kScanShiftF3", kScanShiftF3, 86},
      {"kScanShiftF4", kScanShiftF4, 87},
      {"kScanShiftF5", kScanShiftF5, 88},
      {"kScanShiftF6", kScanShiftF6, 89},
      {"kScanShiftF7", kScanShiftF7, 90},
      {"kScanShiftF8", kScanShiftF8, 91},
      {"kScanShiftF9", kScanShiftF9, 92},
      {"kScanShiftF10", kScanShiftF10, 93},
      {"kScanCtrlF1", kScanCtrlF1, 94},
      {"kScanCtrlF2", kScanCtrlF2, 95},
      {"kScanCtrlF3", kScanCtrlF3, 96},
      {"kScanCtrlF4", kScanCtrlF4, 97},
      {"kScanCtrlF5", kScanCtrlF5, 98},
      {"kScanCtrlF6", kScanCtrlF6, 99},
      {"kScanCtrlF7", kScanCtrlF7, 100},
      {"kScanCtrlF8", kScanCtrlF8, 101},
      {"kScanCtrlF9", kScanCtrlF9, 102},
      {"kScanCtrlF10", kScanCtrlF10, 103},
      {"kScanAltF1", kScanAltF1, 104},
      {"kScanAltF2", kScanAltF2, 105},
      {"kScanAltF3", kScanAltF3, 106},
      {"kScanAltF4", kScanAltF4, 107},
      {"kScanAltF5", kScanAltF5, 108},
      {"kScanAltF6", kScanAltF6, 109},
      {"kScanAltF7", kScanAltF7, 110},
      {"kScanAltF8", kScanAltF8, 111},
      {"kScanAltF9", kScanAltF9, 112},
      {"kScanAltF10", kScanAltF10, 113},
      {"kScanF11", kScanF11, 133},
      {"kScanF12", kScanF12, 134},
      {"kScanShiftF11", kScanShiftF11, 135},
      {"kScanShiftF12", kScanShiftF12, 136},
      {"kScanCtrlF11", kScanCtrlF11, 137},
      {"kScanCtrlF12", kScanCtrlF12, 138},
      {"kScanAltF11", kScanAltF11, 139},
      {"kScanAltF12", kScanAltF12, 140},
      {"kScanHome", kScanHome, 71},
      {"kScanUp", kScanUp, 72},
      {"kScanPgUp", kScanPgUp, 73},
      {"kScanLeft", kScanLeft, 75},
      {"kScanRight", kScanRight, 77},
      {"kScanEnd", kScanEnd, 79},
      {"kScanDown", kScanDown, 80},
      {"kScanPgDn", kScanPgDn, 81},
      {"kScanIns", kScanIns, 82},
      {"kScanDel", kScanDel, 83},
      {"kScanCtrlHome", kScanCtrlHome, 119},
      {"kScanCtrlUp", kScanCtrlUp, 141},
      {"kScanCtrlPgUp", kScanCtrlPgUp, 132},
      {"kScanCtrlLeft", kScanCtrlLeft, 115},
      {"kScanCtrlRight", kScanCtrlRight, 116},
      {"kScanCtrlEnd", kScanCtrlEnd, 117},
      {"kScanCtrlDown", kScanCtrlDown, 145},
      {"kScanCtrlPgDn", kScanCtrlPgDn, 118},
      {"kScanCtrlIns", kScanCtrlIns, 146},
      {"kScanCtrlDel", kScanCtrlDel, 147},
      {"kScanAltHome", kScanAltHome, 151},
      {"kScanAltUp", kScanAltUp, 152},
      {"kScanAltPgUp", kScanAltPgUp, 153},
      {"kScanAltLeft", kScanAltLeft, 155},
      {"kScanAltRight", kScanAltRight, 157},
      {"kScanAltEnd", kScanAltEnd, 159},
      {"kScanAltDown", kScanAltDown, 160},
      {"kScanAltPgDn", kScanAltPgDn, 161},
      {"kScanAltIns", kScanAltIns, 162},
      {"kScanAltDel", kScanAltDel, 163},
      // clang-format on
  };
  // The scan codes of the rows passed so far; it starts empty and grows by one for each new code.
  std::set<int> scan_codes;
  for (const auto& c : kCodes) {
    // The byte is widened to int before comparing, so codes above 127, such as 163 for
    // kScanAltDel, keep their positive value.
    EXPECT_EQ(c.code, c.number) << c.name;
    // Plain keys stay out because they may share a number with a scan code: 127 is both
    // kKeyCtrlBackspace and kScanAlt8. A reader tells them apart by the 0 that comes before a scan
    // code.
    if (std::string_view(c.name).starts_with("kScan")) {
      // insert gives false in `second` when the code is already there. This catches what the
      // comparison above cannot: were kScanF2 and its row both changed to 59, the numbers would
      // agree, but 59 is already in the set from kScanF1. The message names the later row of the
      // pair.
      EXPECT_TRUE(scan_codes.insert(c.code).second) << c.name << ": two keys, one scan code";
    }
  }
}

}  // namespace
}  // namespace vimo
