/*
 * Checks the notice's exact lines for windows from 120 columns down to a single cell, and then the
 * word wrapping by itself on short texts. Each table row holds the input and the lines expected
 * from it.
 */
#include "terminal/too_small_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vimo {
namespace {

using Lines = std::vector<std::string>;

// At 120 columns the text still wraps at 80: the first line has 78 characters, and "vinduet" would
// make it 86. At 5x3 "Vinduet" is cut, its rest "et" takes "er" onto the same line, and what comes
// after "for" is dropped.
TEST(TooSmallNotice, WrappedToTheWindowAndCutToItsRows) {
  const struct {
    int columns, rows;
    Lines lines;
  } kCases[] = {
      {79,
       25,
       {"Vinduet er for lille (79x25): VIMO Vizevuri skal bruge mindst 80x25 tegn. Gør",
        "vinduet større."}},
      {120,
       24,
       {"Vinduet er for lille (120x24): VIMO Vizevuri skal bruge mindst 80x25 tegn. Gør",
        "vinduet større."}},
      {40,
       20,
       {"Vinduet er for lille (40x20): VIMO", "Vizevuri skal bruge mindst 80x25 tegn.",
        "Gør vinduet større."}},
      {40, 2, {"Vinduet er for lille (40x2): VIMO", "Vizevuri skal bruge mindst 80x25 tegn."}},
      {12,
       30,
       {"Vinduet er", "for lille", "(12x30):", "VIMO", "Vizevuri", "skal bruge", "mindst 80x25",
        "tegn. Gør", "vinduet", "større."}},
      {5, 3, {"Vindu", "et er", "for"}},
      {1, 1, {"V"}},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(TooSmallNotice(c.columns, c.rows), c.lines) << c.columns << "x" << c.rows;
}

// "æøåÆØÅ" is 12 bytes but 6 characters, so width 4 gives lines of 4 and 2. "større" is 7 bytes
// and must still fit width 6 uncut. An empty text gives one empty line, not none.
TEST(TooSmallNotice, WordsCutByCharactersNotBytes) {
  const struct {
    const char* text;
    int width;
    Lines lines;
  } kCases[] = {
      {"", 10, {""}},
      {"ab cd", 5, {"ab cd"}},
      {"ab cd", 4, {"ab", "cd"}},
      {"æøåÆØÅ", 4, {"æøåÆ", "ØÅ"}},
      {"ab æøåÆØÅ", 4, {"ab", "æøåÆ", "ØÅ"}},
      {"større større", 6, {"større", "større"}},
  };
  for (const auto& c : kCases) EXPECT_EQ(WrapWords(c.text, c.width), c.lines) << c.text;
}

}  // namespace
}  // namespace vimo
