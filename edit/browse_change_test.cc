#include "edit/browse_change.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cards/card_file.h"
#include "console/screen.h"
#include "testing/card_test_support.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

const std::string kRule(80, '-');
const std::string kLegendRule = std::string(54, '-') + "[ * <ESC> afslutter * ]---";

// A screen row (without trailing blanks) from texts at their columns; the
// texts are UTF-8 and given left to right.
std::string RowOf(const std::vector<std::pair<int, std::string>>& pieces) {
  std::string row;
  int width = 0;
  for (const auto& [column, text] : pieces) {
    row.append(static_cast<size_t>(column - 1 - width), ' ');
    row += text;
    width = column - 1;
    for (const char c : text) width += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  }
  return row;
}

// Menu 5 on kort.dat holding `bytes`, with the keys after the file name
// scripted by the test.
class BrowseChangeTest : public CardCommandTest {
 protected:
  RunResult Run() { return RunCommand(BrowseAndChange); }
};

TEST_F(BrowseChangeTest, CardScreenShowsTheValuesWithoutLabels) {
  UseFile(CardBytes({"Hansen", "Gade 1", "Aarhus", -5}) + CardBytes({"Jensen", "", "", 0}));
  EXPECT_TRUE(Run().script_exhausted);
  EXPECT_EQ(vc.RowText(2), RowOf({{2, "ÆNDRE/OPDATERE"}, {50, "Videre...tryk retur"}}));
  EXPECT_EQ(vc.RowText(3), kRule);
  EXPECT_EQ(vc.RowText(8), RowOf({{11, "Hansen"}, {60, "<< 1 - Navn"}}));
  EXPECT_EQ(vc.RowText(11), RowOf({{11, "Gade 1"}, {60, "<< 2 - Adresse"}}));
  EXPECT_EQ(vc.RowText(13), RowOf({{11, "Aarhus"}, {60, "<< 3 - By"}}));
  EXPECT_EQ(vc.RowText(15), RowOf({{11, "-5"}, {60, "<< 4 - Tlf"}}));
  EXPECT_EQ(vc.RowText(21), "     Indtast nr:");
  EXPECT_EQ(vc.RowText(23), kLegendRule);
  EXPECT_EQ(vc.screen().CursorScreenColumn(), 18);
  EXPECT_EQ(vc.screen().CursorScreenRow(), 21);
  EXPECT_EQ(vc.ScreenText().find("Navn:"), std::string::npos);
}

// Enter on every card rewrites each card once with its own bytes, remnants
// and a damaged length byte included; a one-card file is done after one.
TEST_F(BrowseChangeTest, EnterOnEveryCardLeavesTheFileAsItWas) {
  std::string odd = CardBytes({"Jensen", "Vej", "By", 2});
  odd[31 + 10] = '#';                // a remnant after Field2
  odd[62] = static_cast<char>(255);  // Field3's length byte above 30
  const std::vector<std::string> files = {
      CardBytes({"Hansen", "Gade", "By", 1}),
      CardBytes({"Hansen", "Gade", "By", 1}) + odd + CardBytes({"", "", "", -32768}),
  };
  for (const std::string& bytes : files) {
    const int cards = static_cast<int>(bytes.size() / kCardSize);
    SCOPED_TRACE(cards);
    const FreshCardRun run =
        RunOnFreshCardFile(BrowseAndChange, bytes, [&](VirtualConsole& console) {
          console.disk.write_budget = int64_t{kCardSize} * cards;  // one write per card
          for (int i = 0; i < cards; ++i) console.Enter();
        });
    const RunResult& r = run.result;
    const VirtualConsole& fresh = run.vc();
    ASSERT_FALSE(r.script_exhausted);
    ASSERT_FALSE(r.ended) << r.report;
    EXPECT_EQ(fresh.disk.write_budget, 0);
    EXPECT_EQ(run.File(), bytes);
  }
}

// Escape on the third card rewrites it and ends the walk: no card after it
// is written (one more write would find the disk full).
TEST_F(BrowseChangeTest, EscapeOnTheThirdCardEndsTheWalk) {
  std::string bytes;
  for (int i = 0; i < 5; ++i) bytes += CardBytes({"Kort", "", "", static_cast<int16_t>(i)});
  UseFile(bytes);
  vc.disk.write_budget = 4 * kCardSize;  // Enter, Enter, the entry, Escape
  vc.Enter().Enter().Key('2').Line("ny").Escape();
  const RunResult r = Run();
  ASSERT_FALSE(r.script_exhausted);
  ASSERT_FALSE(r.ended) << r.report;
  EXPECT_EQ(vc.disk.write_budget, 0);
  std::string expected = bytes;
  expected.replace(2 * kCardSize, kCardSize, CardBytes({"Kort", "ny", "", 2}));
  EXPECT_EQ(File(), expected);
}

// A field entry is written back before the next key, and the card screen
// comes back with the new value.
TEST_F(BrowseChangeTest, FieldEntryIsWrittenAtOnceAndShownAgain) {
  const std::string first = CardBytes({"Hansen", "Gade", "By", 1});
  UseFile(first + CardBytes({"Jensen", "Vej", "By", 2}));
  vc.Enter().Key('2').Line("Ny vej 3");
  EXPECT_TRUE(Run().script_exhausted);
  EXPECT_EQ(File(), first + CardBytes({"Jensen", "Ny vej 3", "By", 2}));
  EXPECT_EQ(vc.RowText(2), RowOf({{2, "ÆNDRE/OPDATERE"}, {50, "Videre...tryk retur"}}));
  EXPECT_EQ(vc.RowText(11), RowOf({{11, "Ny vej 3"}, {60, "<< 2 - Adresse"}}));
  EXPECT_EQ(vc.RowText(8), RowOf({{11, "Jensen"}, {60, "<< 1 - Navn"}}));
}

// Another program changes the card while it is shown: the user's change is
// not written over it. The message stands for 2.5 s, the card comes back as
// it now is, and the next key decides again.
TEST_F(BrowseChangeTest, CardChangedByAnotherProgramIsShownAgainAsItNowIs) {
  const std::string second = CardBytes({"Jensen", "Vej", "By", 2});
  const std::string theirs = CardBytes({"Hansen", "Gade", "Andet", 5});
  UseFile(CardBytes({"Hansen", "Gade", "By", 1}) + second);
  vc.Then([&] { WriteAsAnotherProgram(vc.disk, "kort.dat", 0, theirs); });
  vc.Key('2').Line("Ny gade");
  std::string message_row;
  vc.on_wait = [&](int ms) {
    if (ms == 2500) message_row = vc.RowText(21);
  };
  std::string shown_again;
  vc.Then([&] {
    shown_again = vc.RowText(11) + "|" + vc.RowText(13) + "|" + vc.RowText(21);
    EXPECT_EQ(File(), theirs + second);  // the change was not written over theirs
  });
  // Decided again: the change now goes to the card as it is.
  vc.Key('2').Line("Ny gade").Escape();
  ASSERT_FALSE(Run().script_exhausted);
  EXPECT_EQ(message_row, "     Kortet er ændret af et andet program");
  EXPECT_EQ(shown_again, RowOf({{11, "Gade"}, {60, "<< 2 - Adresse"}}) + "|" +
                             RowOf({{11, "Andet"}, {60, "<< 3 - By"}}) + "|     Indtast nr:");
  EXPECT_EQ(File(), CardBytes({"Hansen", "Ny gade", "Andet", 5}) + second);
}

// The file removed while a card is shown: nothing is written, the banner
// says so and the walk ends.
TEST_F(BrowseChangeTest, FileRemovedMeanwhileShowsTheBanner) {
  UseFile(CardBytes({"Hansen", "Gade", "By", 1}) + CardBytes({"Jensen", "Vej", "By", 2}));
  vc.Then([&] { RemoveAsAnotherProgram(vc.disk, "kort.dat", /*replace=*/false); });
  vc.Enter().Key(' ');
  const RunResult r = Run();
  ASSERT_FALSE(r.script_exhausted);
  ASSERT_FALSE(r.ended) << r.report;
  EXPECT_EQ(vc.Text(55, 2, 24), "* Filen er ikke fundet *");
  EXPECT_FALSE(vc.disk.Exists("kort.dat"));
}

TEST_F(BrowseChangeTest, WritingACardBackDoesNotReadTheFileAgain) {
  std::string cards;
  for (int i = 0; i < 20; ++i) cards += CardBytes({"Kort " + std::to_string(i), "Gade", "By", 1});
  UseFile(cards);
  for (int i = 0; i < 20; ++i) vc.Key('3').Line("Ny by").Enter();
  ASSERT_FALSE(Run().script_exhausted);
  std::string changed;
  for (int i = 0; i < 20; ++i)
    changed += CardBytes({"Kort " + std::to_string(i), "Gade", "Ny by", 1});
  EXPECT_EQ(File(), changed);
  // One read ahead, kept valid by every write; each write reads back only
  // the card it replaces, to see that no other program changed it.
  const std::vector<size_t>& reads = vc.disk.reads["kort.dat"];
  EXPECT_EQ(std::count_if(reads.begin(), reads.end(), [](size_t n) { return n > kCardSize; }), 1);
}

// Each key clears the heading row and its own value row (the legend entry
// goes with it) and reads the new value at column 11.
TEST_F(BrowseChangeTest, EntryClearsTheHeadingAndTheValueRow) {
  for (const auto& [key, row] : {std::pair{'1', 8}, {'2', 11}, {'3', 13}, {'4', 15}}) {
    SCOPED_TRACE(row);
    const FreshCardRun run = RunOnFreshCardFile(
        BrowseAndChange, CardBytes({"Hansen", "Gade", "By", 1}),
        [k = static_cast<uint8_t>(key)](VirtualConsole& console) { console.Key(k); });
    const VirtualConsole& fresh = run.vc();
    EXPECT_TRUE(run.result.script_exhausted);
    EXPECT_EQ(fresh.RowText(2), " SKRIV NYE DATA");
    EXPECT_EQ(fresh.RowText(row), "");
    EXPECT_EQ(fresh.screen().CursorScreenColumn(), 11);
    EXPECT_EQ(fresh.screen().CursorScreenRow(), row);
    EXPECT_NE(fresh.RowText(row == 8 ? 11 : 8), "");  // the other values stay
  }
}

TEST_F(BrowseChangeTest, RejectedNumberRepeatsTheEntry) {
  UseFile(CardBytes({"Hansen", "Gade", "By", 1}));
  vc.Key('4').Line("40000");
  EXPECT_TRUE(Run().script_exhausted);
  EXPECT_EQ(vc.RowText(2), " SKRIV NYE DATA");
  EXPECT_EQ(vc.RowText(15), "");
  EXPECT_EQ(vc.screen().CursorScreenColumn(), 11);
  EXPECT_EQ(vc.screen().CursorScreenRow(), 15);
  EXPECT_EQ(File(), CardBytes({"Hansen", "Gade", "By", 1}));
}

// Keys without a meaning are read past with nothing written; an extended
// key is two keys, so F1 gives two of them, and a second code that is the
// byte of "1" chooses the first field.
TEST_F(BrowseChangeTest, KeysWithoutMeaningAreReadPast) {
  UseFile(CardBytes({"Hansen", "Gade", "By", 1}));
  vc.disk.write_budget = 2 * kCardSize;  // the entry and the Escape
  vc.Key('x').Key('5').Key('0').Key(' ').Extended(kScanF1).Extended('1').Line("Olsen").Escape();
  const RunResult r = Run();
  ASSERT_FALSE(r.script_exhausted);
  ASSERT_FALSE(r.ended) << r.report;
  EXPECT_EQ(vc.disk.write_budget, 0);
  EXPECT_EQ(File(), CardBytes({"Olsen", "Gade", "By", 1}));
}

}  // namespace
}  // namespace vimo
