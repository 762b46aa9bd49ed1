#include "listing/screen_listing.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "listing/output_choice.h"
#include "state/program_state.h"
#include "testing/card_test_support.h"
#include "testing/design_test_support.h"
#include "testing/screen_picture.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

const std::string kRule(80, '-');

// The number of characters of a UTF-8 text.
int Characters(const std::string& utf8) {
  int n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

class ScreenListingTest : public ::testing::Test {
 protected:
  ScreenListingTest() { InstallDesignFiles(vc.disk); }
  // Chooses the screen and lists kort.dat; `keys` follow the file name.
  RunResult List(const std::string& cards, int keys) {
    vc.disk.files["kort.dat"] = cards;
    vc.Key('s').Line("kort");
    for (int i = 0; i < keys; ++i) vc.Key(' ');
    return vc.Run(ChooseOutput);
  }
  void ExpectHeading(const std::string& prompt) {
    EXPECT_EQ(vc.Text(1, 2, 28), " Indhold af filen: kort.dat ");
    EXPECT_EQ(vc.RowText(3), kRule);
    EXPECT_EQ(vc.RowText(4), "Navn" + std::string(20, ' ') + "Adresse" + std::string(23, ' ') +
                                 "By" + std::string(15, ' ') + "Tlf");
    const int length = Characters(prompt);
    EXPECT_EQ(vc.Text(1, 23, 1), "-");
    EXPECT_EQ(vc.Text(2, 23, length), prompt);
    EXPECT_EQ(vc.Text(2 + length, 23, 79 - length), kRule.substr(length + 1));
  }
  void ExpectEndStep() {
    EXPECT_EQ(vc.Text(55, 2, 16), "* Slut på fil * ");
    EXPECT_EQ(vc.RowText(23), kRule);
    EXPECT_EQ(vc.RowText(24), std::string(25, ' ') + "Tryk på en tast for at forsætte..");
  }
  VirtualConsole vc;
};

TEST_F(ScreenListingTest, OneCard) {
  ASSERT_TRUE(List(CardBytes({"Hansen", "Gade 1", "Aarhus", -42}), 0).script_exhausted);
  // Name from column 1; Field2 ends in column 33, Field3 in 63, the number in 79.
  EXPECT_TRUE(ScreenIs(vc.screen(), R"(

 Indhold af filen: kort.dat                           * Slut på fil *
--------------------------------------------------------------------------------
Navn                    Adresse                       By               Tlf


Hansen                     Gade 1                        Aarhus             -42















--------------------------------------------------------------------------------
                         Tryk på en tast for at forsætte..

)"));
  EXPECT_EQ(vc.tones.size(), 1u);  // the key prompt's beep only
}

// "•" is the glyph of byte 7, which the line editor takes as a character: a
// file typed with it is named with it, and its heading shows the glyph
// rather than ringing the bell.
TEST_F(ScreenListingTest, AFileNameWithTheGlyphOfTheBellShowsTheGlyph) {
  vc.disk.files["a\x07.dat"] = CardBytes({"Hansen", "Gade", "By", 1});
  vc.Key('s').Line("a•");
  ASSERT_TRUE(vc.Run(ChooseOutput).script_exhausted);
  EXPECT_EQ(vc.Text(1, 2, 26), " Indhold af filen: a•.dat ");
  EXPECT_EQ(vc.bells, 0);
}

TEST_F(ScreenListingTest, EightCardsWaitThenShowAnEmptyPage) {
  ASSERT_TRUE(List(NumberedCards(8), 0).script_exhausted);
  EXPECT_TRUE(ScreenIs(vc.screen(), R"(

 Indhold af filen: kort.dat
--------------------------------------------------------------------------------
Navn                    Adresse                       By               Tlf


Kort 1                       Gade                            By               1

Kort 2                       Gade                            By               2

Kort 3                       Gade                            By               3

Kort 4                       Gade                            By               4

Kort 5                       Gade                            By               5

Kort 6                       Gade                            By               6

Kort 7                       Gade                            By               7

Kort 8                       Gade                            By               8

-[ Tryk på en tast ]------------------------------------------------------------


)"));
  EXPECT_EQ(vc.tones.size(), 0u);
}

TEST_F(ScreenListingTest, EightCardsEndOnTheEmptyNextPage) {
  ASSERT_FALSE(List(NumberedCards(8), 2).script_exhausted);
  ExpectEndStep();
  EXPECT_EQ(vc.Text(1, 4, 4), "Navn");
  for (int row = 5; row <= 22; ++row) EXPECT_EQ(vc.RowText(row), "") << row;
  EXPECT_EQ(vc.disk.open_files(), 0);
}

TEST_F(ScreenListingTest, NinthCardOnTheSecondPageAndAnExtendedKeyServesTwoWaits) {
  vc.disk.files["kort.dat"] = NumberedCards(9);
  vc.Key('s').Line("kort").Extended(kScanF1);
  ASSERT_FALSE(vc.Run(ChooseOutput).script_exhausted);
  ExpectEndStep();
  EXPECT_EQ(vc.RowText(6), "");
  EXPECT_EQ(vc.Text(1, 7, 7), "Kort 9 ");
  EXPECT_EQ(vc.Text(76, 7, 4), "   9");
  for (int row = 8; row <= 22; ++row) EXPECT_EQ(vc.RowText(row), "") << row;
}

TEST_F(ScreenListingTest, LaterPagesSayVidere) {
  ASSERT_TRUE(List(NumberedCards(17), 1).script_exhausted);
  ExpectHeading("[ Videre...tryk på en tast ]");
  EXPECT_EQ(vc.Text(1, 7, 7), "Kort 9 ");
  EXPECT_EQ(vc.Text(1, 21, 7), "Kort 16");
}

TEST_F(ScreenListingTest, EmptyFile) {
  ASSERT_TRUE(List("", 0).script_exhausted);
  EXPECT_EQ(vc.RowText(10), "     Filen er tom");
  ExpectEndStep();
  EXPECT_EQ(vc.RowText(2), std::string(54, ' ') + "* Slut på fil *");
  EXPECT_EQ(vc.RowText(3), "");
  EXPECT_EQ(vc.tones.size(), 2u);  // the empty file's beep and the key prompt's
}

TEST(ScreenListing, LongTextsWidenTheLine) {
  const std::string n30(30, 'n'), f30(30, 'f'), t30(30, 't');
  const struct {
    std::string name, field2, field3;
    std::string row7, row8;
    int next_card_row;
  } cases[] = {
      {"abc", f30, "Aarhus",
       "abc" + f30 + std::string(24, ' ') + "Aarhus" + std::string(15, ' ') + "1", "", 9},
      {n30, "xyz", "Aarhus",
       n30 + "xyz" + std::string(24, ' ') + "Aarhus" + std::string(15, ' ') + "1", "", 9},
      // Field2 three characters too long: the number ends in column 82.
      {n30, "abcdef", "Aarhus", n30 + "abcdef" + std::string(24, ' ') + "Aarhus", " 1", 10},
      // 106 characters.
      {n30, f30, t30, n30 + f30 + t30.substr(0, 20), t30.substr(20) + std::string(15, ' ') + "1",
       10},
  };
  for (const auto& c : cases) {
    VirtualConsole vc;
    InstallDesignFiles(vc.disk);
    vc.disk.files["kort.dat"] =
        CardBytes({c.name, c.field2, c.field3, 1}) + CardBytes({"Næste", "", "", 2});
    vc.Key('s').Line("kort");
    ASSERT_TRUE(vc.Run(ChooseOutput).script_exhausted);
    EXPECT_EQ(vc.RowText(7), c.row7) << c.field2;
    EXPECT_EQ(vc.RowText(8), c.row8) << c.field2;
    EXPECT_EQ(vc.Text(1, c.next_card_row, 6), "Næste ") << c.field2;
  }
}

TEST(ScreenListing, NineOrTenCharacterFourthLabelMovesTheCardsDownARow) {
  const struct {
    const char* label;
    int first_row;
  } cases[] = {{"Tlf", 7}, {"12345678", 7}, {"Telefonnr", 8}, {"Telefonnum", 8}};
  for (const auto& c : cases) {
    VirtualConsole vc;
    TestDesign design;
    design.labels[3] = c.label;
    InstallDesignFiles(vc.disk, design);
    vc.disk.files["kort.dat"] = NumberedCards(9);
    vc.Key('s').Line("kort");
    ASSERT_TRUE(vc.Run(ChooseOutput).script_exhausted) << c.label;
    for (int i = 1; i <= 8; ++i)
      EXPECT_EQ(vc.Text(1, c.first_row + 2 * (i - 1), 6), "Kort " + std::to_string(i)) << c.label;
    EXPECT_EQ(vc.Text(2, 23, 19), "[ Tryk på en tast ]") << c.label;
    // The next page puts its card where the first page did.
    vc.Key('s').Line("kort").Key(' ');
    ASSERT_TRUE(vc.Run(ChooseOutput).script_exhausted) << c.label;
    EXPECT_EQ(vc.Text(1, c.first_row, 7), "Kort 9 ") << c.label;
  }
}

TEST_F(ScreenListingTest, ControlBytesShowAsGlyphs) {
  // Bytes that the console takes as bell, backspace, line feed and carriage
  // return are glyphs too in stored data.
  std::string card = CardBytes({"abcdefgh", "", "", 0});
  const char bytes[] = {1, 12, 27, 7, 8, 10, 13};
  for (int i = 0; i < 7; ++i) card[1 + i] = bytes[i];
  ASSERT_TRUE(List(card, 0).script_exhausted);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(vc.CellAt(1 + i, 7).ch, bytes[i]) << i;
  EXPECT_EQ(vc.bells, 0);
  EXPECT_EQ(vc.Text(8, 7, 2), "h ");
  EXPECT_EQ(vc.Text(78, 7, 3), " 0 ");
}

TEST_F(ScreenListingTest, AReadErrorPartWayEndsTheRunAfterThePagesBefore) {
  // 6000 cards, 570,000 bytes: reads past the first 300,000 bytes fail.
  vc.disk.fail_reads_past = 300000;
  const RunResult r = List(NumberedCards(6000), 1000);
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 100) << r.report;
  // Past the first page: the failure came while a later page was drawn.
  EXPECT_EQ(vc.Text(2, 23, 28), "[ Videre...tryk på en tast ]");
}

// Another program empties the file (menu 1) while it is listed page by
// page: the listing ends where the file now ends, with no run-time error.
TEST_F(ScreenListingTest, AFileEmptiedMeanwhileEndsTheListing) {
  vc.disk.files["kort.dat"] = NumberedCards(6000);  // more than one read-ahead
  vc.Key('s').Line("kort").Key(' ');
  vc.Then([&] {
    std::unique_ptr<DiskFile> other;
    ASSERT_FALSE(vc.disk.Create("kort.dat", &other));
  });
  for (int i = 0; i < 800; ++i) vc.Key(' ');
  const RunResult r = vc.Run(ChooseOutput);
  ASSERT_FALSE(r.ended) << r.report;
  ASSERT_FALSE(r.script_exhausted);
  ExpectEndStep();
  EXPECT_EQ(vc.disk.Bytes("kort.dat"), "");
}

TEST_F(ScreenListingTest, MoreCardsThanA16BitCountHolds) {
  constexpr int kCards = 32769;
  const std::string card = CardBytes({"Kort", "", "", 1});
  std::string cards;
  for (int i = 1; i < kCards; ++i) cards += card;
  cards += CardBytes({"Sidste", "", "", 2});
  ASSERT_FALSE(List(cards, kCards / 8 + 1).script_exhausted);
  EXPECT_EQ(vc.keys_left(), 0u);
  EXPECT_EQ(vc.Text(1, 7, 7), "Sidste ");  // alone on the last page
  ExpectEndStep();
}

}  // namespace
}  // namespace vimo
