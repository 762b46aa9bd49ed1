#include "os/name_case.h"

#include <gtest/gtest.h>

#include <string>

#include "os/cp865.h"

namespace vimo {
namespace {

TEST(NameCase, LettersOfBothCasesFoldAndNothingElse) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"kunder.dat", "KUNDER.DAT", true},
      {"Kunder.Dat", "kUNDER.dAT", true},
      {"æøåüéäöçñ", "ÆØÅÜÉÄÖÇÑ", true},
      {"σφ", "ΣΦ", false},  // symbols of the code page, not letters of names
      {"Ærø", "ærØ", true},
      {"à", "a", false},  // no capital of its own in code page 865
      {"ÿ", "y", false},
      {"ß", "ss", false},
      {"kunder.dat", "kunder.da", false},
      {"a1_-.!", "A1_-.!", true},
      {"@[`{", "`{@[", false},  // the neighbours of the ASCII letters stay apart
  };
  for (const Case& c : cases) {
    const std::string a = Utf8ToCp865(c.a), b = Utf8ToCp865(c.b);
    EXPECT_EQ(SameNameIgnoringCase(a, b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(FoldNameCase(a) == FoldNameCase(b), c.same) << c.a << " / " << c.b;
  }
  // 26 ASCII and 11 code page 865 pairs; no other two bytes are taken alike.
  int pairs = 0;
  for (int x = 0; x < 256; ++x)
    for (int y = x + 1; y < 256; ++y)
      pairs += SameNameIgnoringCase(std::string(1, static_cast<char>(x)),
                                    std::string(1, static_cast<char>(y)));
  EXPECT_EQ(pairs, 35);
  EXPECT_EQ(FoldNameCase(Utf8ToCp865("design.001 æ")), Utf8ToCp865("DESIGN.001 Æ"));
}

}  // namespace
}  // namespace vimo
