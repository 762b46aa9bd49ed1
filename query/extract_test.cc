/*
 * Drives ExtractMenu with scripted keys and compares the screen, the cursor and the files on a
 * virtual disk with what is expected. A test queues keys and typed lines, then lets Run start the
 * menu from the top and play them. When the script runs out, the run stops where the program waits
 * for input, and the screen is checked as it stood there; when 4 or Escape leaves the menu,
 * script_exhausted is false instead. A run stopped inside a listing leaves the card file open in
 * the global State, so the loops over such cases close it before the next one.
 */
#include "query/extract.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "os/cp865.h"
#include "state/program_state.h"
#include "testing/card_test_support.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

const std::string kRule(80, '-');

class ExtractTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallDesignFiles(vc.disk); }

  // Replaces the whole file. The default name is the one the program opens when a test types
  // "kort".
  void WriteCards(const std::vector<TestCard>& cards, const std::string& file = "kort.dat") {
    vc.disk.files[file] = CardFileBytes(cards, kRemnantPadding);
  }

  // Row 2 from column 45, the criterion line, without trailing blanks.
  std::string CriterionLine() const {
    std::string line = vc.Text(45, 2, 36);
    // On an all-blank line find_last_not_of gives npos, and npos + 1 is 0, so the line becomes
    // empty.
    return line.erase(line.find_last_not_of(' ') + 1);
  }

  // `width` cells from `column` of the listing rows, down to the first empty
  // row, without trailing blanks.
  std::vector<std::string> ListedColumn(int column, int width) const {
    std::vector<std::string> texts;
    // A listed card always shows its number, so even one with empty texts does not end the loop
    // early.
    for (int row = 6; row <= 22 && !vc.RowText(row).empty(); ++row) {
      std::string text = vc.Text(column, row, width);
      texts.push_back(text.erase(text.find_last_not_of(' ') + 1));
    }
    return texts;
  }
  std::vector<std::string> ListedNames() const { return ListedColumn(1, 24); }
  // Columns 75 to 80, just wide enough for "-32768".
  std::vector<std::string> ListedNumbers() const { return ListedColumn(75, 6); }

  VirtualConsole vc;
};

TEST_F(ExtractTest, MenuScreen) {
  // With no keys queued the run stops at the menu's first GetKey, the menu fully drawn.
  EXPECT_TRUE(vc.Run(ExtractMenu).script_exhausted);
  EXPECT_EQ(vc.RowText(2), " UDTAG DELE AF KARTOTEK");
  EXPECT_EQ(vc.RowText(3), kRule);
  EXPECT_EQ(vc.Text(5, 6, 46), "Indtast kriterier for udtagelse af delmængde: ");
  EXPECT_EQ(vc.RowText(8), "    1 - By");
  EXPECT_EQ(vc.RowText(10), "    2 - Adresse");
  EXPECT_EQ(vc.RowText(12), "    3 - Tlf");
  EXPECT_EQ(vc.RowText(14), "    4 - Slut <esc>");
  EXPECT_EQ(vc.RowText(16), "    Indtast valg:");
  // The prompt begins at column 5 and is 14 characters long with its final blank, so the cursor
  // stands at 19; RowText above drops that blank.
  EXPECT_EQ(CursorColumn(), 19);
  EXPECT_EQ(CursorRow(), 16);
}

TEST_F(ExtractTest, FourAndEscapeLeaveOtherKeysRedraw) {
  // A stray key that started a choice would take the keys after it as a
  // file name and wait for more.
  vc.Key('x').Key('5').Key('0').Enter().Key('q').Extended(kScanF1).Key('4');
  RunResult r = vc.Run(ExtractMenu);
  EXPECT_FALSE(r.script_exhausted);
  EXPECT_EQ(vc.RowText(16), "    Indtast valg:");
  vc.Key('y').Escape();
  r = vc.Run(ExtractMenu);
  EXPECT_FALSE(r.script_exhausted);
  // The menu took each queued key itself, and none was left behind by 4 or Escape.
  EXPECT_EQ(vc.keys_left(), 0u);
}

TEST_F(ExtractTest, AFileThatCannotBeOpened) {
  vc.Key('2').Line("mangler");
  EXPECT_TRUE(vc.Run(ExtractMenu).script_exhausted);
  EXPECT_EQ(vc.Text(55, 2, 24), "* Filen er ikke fundet *");
  EXPECT_EQ(vc.RowText(24), std::string(25, ' ') + "Tryk på en tast for at forsætte..");
  EXPECT_EQ(vc.Text(65, 5, 5), "FILER");

  vc.Key('3').Line("mangler").Key(' ').Key('4');  // back in the menu after the key
  EXPECT_FALSE(vc.Run(ExtractMenu).script_exhausted);
  // Asking for a file that is not there must not create it.
  EXPECT_FALSE(vc.disk.Exists("mangler.dat"));
  EXPECT_EQ(vc.disk.open_files(), 0);
}

TEST_F(ExtractTest, EachChoiceKeepsItsOwnPromptInTheFrame) {
  WriteCards({});
  const struct {
    uint8_t key;
    int row;           // the prompt that stays
    std::string text;  // its row
    int column;        // the entry
  } cases[] = {
      {'1', 8, "               Indtast By:", 35},
      {'2', 10, "                    Indtast Adresse:", 40},
      {'3', 12, "     Indtast Tlf-interval:       Fra:", 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    vc.Key(c.key).Line("kort");
    EXPECT_TRUE(vc.Run(ExtractMenu).script_exhausted);
    for (int row : {8, 10, 12}) {
      if (row == c.row) {
        // Compared only as far as the expected text goes; what the row shows after the entry is
        // left open.
        EXPECT_EQ(vc.RowText(row).substr(0, c.text.size()), c.text);
      } else {
        EXPECT_EQ(vc.RowText(row), "") << row;
      }
    }
    EXPECT_EQ(vc.RowText(2), " UDTAG DELMÆNGDE AF KARTOTEK");
    EXPECT_EQ(vc.RowText(3), kRule);
    // The frame around the criterion prompt has its lower rule on row 22; the listing draws its
    // own on row 23.
    EXPECT_EQ(vc.RowText(22), kRule);
    EXPECT_EQ(vc.RowText(24), "");
    EXPECT_EQ(CursorColumn(), c.column);
    EXPECT_EQ(CursorRow(), c.row);
    State.CardFile.CloseRecordFile();
  }
}

TEST_F(ExtractTest, ListingScreen) {
  // The numbers at both ends are the limits of int16_t, and the card between them does not match,
  // so Carl must follow on row 7 without a gap.
  WriteCards({{"Anne Andersen", "Vestergade 1", "Odense", -32768},
              {"Bo", "Torvet 3", "Århus", 7},
              {"Carl", "", "Odense", 32767}});
  vc.Key('1').Line("kort").Line("Odense");
  EXPECT_TRUE(vc.Run(ExtractMenu).script_exhausted);
  EXPECT_EQ(vc.RowText(2),
            " UDTAG DELMÆNGDE AF KARTOTEK" + std::string(16, ' ') + "Søgenavn: Odense");
  EXPECT_EQ(vc.RowText(3), kRule);
  // The headings do not all stand above their values: By is at column 55 and its values start at
  // 50, Tlf is at 72 and the numbers start at 75.
  EXPECT_EQ(vc.RowText(4), "Navn" + std::string(20, ' ') + "Adresse" + std::string(23, ' ') + "By" +
                               std::string(15, ' ') + "Tlf");
  EXPECT_EQ(vc.RowText(6), "Anne Andersen" + std::string(11, ' ') + "Vestergade 1" +
                               std::string(13, ' ') + "Odense" + std::string(19, ' ') + "-32768");
  EXPECT_EQ(vc.RowText(7),
            "Carl" + std::string(45, ' ') + "Odense" + std::string(19, ' ') + "32767");
  EXPECT_EQ(vc.RowText(8), "");
  EXPECT_EQ(vc.RowText(22), "");
  EXPECT_EQ(vc.RowText(23), "---[ Slut.....tryk på en tast ]" + std::string(49, '-'));
  // The beep belongs to the end of the listing, so there is one however many cards match.
  EXPECT_EQ(vc.tones.size(), 1u);
  EXPECT_TRUE(State.CardBuffer.empty());
}

// Scanning a long file takes a while: the user sees the frame with its
// criterion meanwhile.
TEST_F(ExtractTest, TheFrameIsShownWhileTheFileIsScanned) {
  std::vector<TestCard> cards;
  // All 13 cards match, so the run stops at the key asked for after the twelfth.
  for (int i = 1; i <= 13; ++i) cards.push_back({"Kort " + std::to_string(i), "", "X"});
  WriteCards(cards);
  std::vector<std::string> criterion, first_row;  // presented at each read
  vc.disk.on_read = [&](const std::string& name) {
    if (name != "kort.dat") return;
    criterion.push_back(vc.PresentedRowText(2));
    first_row.push_back(vc.PresentedRowText(6));
  };
  vc.Key('1').Line("kort").Line("X");
  EXPECT_TRUE(vc.Run(ExtractMenu).script_exhausted);
  ASSERT_FALSE(criterion.empty());
  // The last read is the one made by the scan; a read before the listing would find another screen
  // presented.
  EXPECT_EQ(criterion.back(),
            " UDTAG DELMÆNGDE AF KARTOTEK" + std::string(16, ' ') + "Søgenavn: X");
  EXPECT_EQ(first_row.back(), "") << "the rows of the criteria prompts are cleared";
}

TEST_F(ExtractTest, EveryCardPassesThroughTheWorkingCard) {
  // With matches and without, in a file longer than one read ahead: the
  // working card holds the last card of the file afterwards, whose bytes
  // go on into cards typed later.
  std::vector<TestCard> cards;
  cards.reserve(5000);
  // Every seventh card from 0 to 4998 is "y", 715 in all. The last card, 4999, is "x" and matches
  // neither search, so it reaches the working card only through the copy made after each block.
  for (int i = 0; i < 5000; ++i) cards.push_back({"N" + std::to_string(i), "", i % 7 ? "x" : "y"});
  WriteCards(cards);
  for (const char* search : {"y", "none"}) {
    SCOPED_TRACE(search);
    // Cleared so that the second search cannot pass on what the first one left.
    State.CurrentCard = CardRecord{};
    vc.Key('1').Line("kort").Line(search);
    // The search for "y" needs 60 keys: 59 full pages and the end. The blanks left over only
    // redraw the menu, until 4 leaves it.
    for (int i = 0; i < 100; ++i) vc.Key(' ');
    vc.Key('4');
    const RunResult r = vc.Run(ExtractMenu);
    ASSERT_FALSE(r.ended) << r.report;
    const CardRecord last = MakeCard(cards.back());
    EXPECT_EQ(std::memcmp(&State.CurrentCard, &last, kCardSize), 0);
  }
}

TEST_F(ExtractTest, TextsMatchExactlyInTheChosenField) {
  WriteCards({{"A", "Odense", "Århus"},
              {"B", "Århus", "Odense"},
              {"C", "", "odense"},
              {"D", "", "Odense "},
              {"E", "", ""},
              {"F", "", "Odense"}});
  // Case, a trailing blank and a mere beginning all count as differences, and an empty search
  // finds just the cards whose field is empty.
  const struct {
    uint8_t key;
    std::string search;
    std::vector<std::string> names;
  } cases[] = {
      {'1', "Odense", {"B", "F"}},
      {'2', "Odense", {"A"}},
      {'1', "odense", {"C"}},
      {'1', "Odense ", {"D"}},
      {'1', "", {"E"}},
      {'2', "", {"C", "D", "E", "F"}},
      {'1', "Ode", {}},
      {'2', "Århus", {"B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    vc.Key(c.key).Line("kort").Line(c.search);
    EXPECT_TRUE(vc.Run(ExtractMenu).script_exhausted);
    std::string line = "Søgenavn: " + c.search;
    // CriterionLine drops trailing blanks, so the expected line must too: "Odense " shows as
    // "Odense", and an empty search leaves "Søgenavn:".
    EXPECT_EQ(CriterionLine(), line.erase(line.find_last_not_of(' ') + 1));
    EXPECT_EQ(ListedNames(), c.names);
    EXPECT_EQ(vc.Text(4, 23, 28), "[ Slut.....tryk på en tast ]");
    State.CardFile.CloseRecordFile();
  }
}

TEST_F(ExtractTest, NumberInterval) {
  std::vector<TestCard> cards;
  // These four come first in the file and out of order, which shows that matches are listed in
  // file order: -1 comes before 0.
  for (int n : {-32768, 100, -1, 32767})
    cards.push_back({"N" + std::to_string(n), "", "", static_cast<int16_t>(n)});
  for (int n = 0; n <= 25; ++n)
    cards.push_back({"N" + std::to_string(n), "", "", static_cast<int16_t>(n)});
  WriteCards(cards);
  // The criterion line shows the bounds rounded, halves away from zero, but the cards are compared
  // with the bounds as typed. From -2.5 to 2.5 is shown as -3 to 3, yet 3 is not listed.
  const struct {
    std::string low, high, line;
    std::vector<std::string> numbers;
  } cases[] = {
      {"10.6",
       "20.4",
       "fra 11 til 20",
       {"11", "12", "13", "14", "15", "16", "17", "18", "19", "20"}},
      {"5", "5", "fra 5 til 5", {"5"}},
      {"-0.4", "0.4", "fra -0 til 0", {"0"}},
      {"-2.5", "2.5", "fra -3 til 3", {"-1", "0", "1", "2"}},
      {"1e2", "1E2", "fra 100 til 100", {"100"}},
      {"20", "10", "fra 20 til 10", {}},
      {"-32768", "-32767.5", "fra -32768 til -32768", {"-32768"}},
      {"32766.5", "4e4", "fra 32767 til 40000", {"32767"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    vc.Key('3').Line("kort").Line(c.low).Line(c.high);
    EXPECT_TRUE(vc.Run(ExtractMenu).script_exhausted);
    EXPECT_EQ(CriterionLine(), c.line);
    // No case has more than ten matches, so the listing ends on its first page without asking for
    // a key.
    EXPECT_EQ(ListedNumbers(), c.numbers);
    State.CardFile.CloseRecordFile();
  }
}

TEST_F(ExtractTest, ABadBoundIsBlankedAndReadAgainFromTheRestOfTheLine) {
  WriteCards({{"Syv", "", "", 7}, {"Otte", "", "", 8}, {"Ni", "", "", 9}});
  vc.Key('3').Line("kort").Line("abcdefgh");
  EXPECT_TRUE(vc.Run(ExtractMenu).script_exhausted);
  // Nothing on the line was a number, so the entry is blank again and waits for a new line; the
  // prompt before it is untouched.
  EXPECT_EQ(vc.Text(45, 12, 9), std::string(9, ' '));
  EXPECT_EQ(CursorColumn(), 45);
  EXPECT_EQ(CursorRow(), 12);
  EXPECT_EQ(vc.Text(34, 12, 4), "Fra:");

  // An empty line is passed over; after "abc" the same line goes on with 7,
  // and the rest of it (" 8") is dropped when the bound is read.
  vc.Key(' ').Key('3').Line("kort").Line("").Line("abc 7 8").Line("x").Line("9");
  EXPECT_TRUE(vc.Run(ExtractMenu).script_exhausted);
  EXPECT_EQ(CriterionLine(), "fra 7 til 9");
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Syv", "Otte", "Ni"}));
}

TEST_F(ExtractTest, TwelveCardsAPage) {
  // Twelve matches fill the page exactly: it still stops for a key, and the last page is then
  // empty. With thirteen, one card is left for it.
  for (const int matches : {12, 13}) {
    SCOPED_TRACE(matches);
    std::vector<TestCard> cards;
    std::vector<std::string> names;
    for (int i = 1; i <= matches; ++i) {
      names.push_back("Kort " + std::to_string(i));
      cards.push_back({names.back(), "", "X"});
      cards.push_back({"Anden " + std::to_string(i), "", "Y"});
    }
    WriteCards(cards);
    vc.Key('1').Line("kort").Line("X");
    EXPECT_TRUE(vc.Run(ExtractMenu).script_exhausted);
    EXPECT_EQ(ListedNames(), std::vector<std::string>(names.begin(), names.begin() + 12));
    EXPECT_EQ(vc.Text(4, 23, 28), "[ Videre...tryk på en tast ]");
    EXPECT_TRUE(vc.tones.empty());

    // The menu starts anew and ignores the first blank; the last one turns the full page.
    vc.Key(' ').Key('1').Line("kort").Line("X").Key(' ');
    EXPECT_TRUE(vc.Run(ExtractMenu).script_exhausted);
    EXPECT_EQ(ListedNames(), std::vector<std::string>(names.begin() + 12, names.end()));
    // The rows below the last match, from 6 with twelve cards and from 7 with thirteen, must keep
    // nothing of the page before.
    for (int row = 6 + matches - 12; row <= 22; ++row) EXPECT_EQ(vc.RowText(row), "") << row;
    EXPECT_EQ(vc.Text(2, 2, 27), "UDTAG DELMÆNGDE AF KARTOTEK");
    EXPECT_EQ(CriterionLine(), "Søgenavn: X");
    EXPECT_EQ(vc.Text(1, 4, 4), "Navn");
    EXPECT_EQ(vc.RowText(3), kRule);
    EXPECT_EQ(vc.Text(4, 23, 28), "[ Slut.....tryk på en tast ]");
    EXPECT_EQ(vc.tones.size(), 1u);
    // The console serves both rounds, and the next one expects no tone on its first page.
    vc.tones.clear();
    State.CardFile.CloseRecordFile();
  }
}

TEST_F(ExtractTest, EveryChoiceOpensItsFileAnewAndWritesNothing) {
  WriteCards({{"Fra a", "", "X"}}, "a.dat");
  WriteCards({{"Fra b", "Y", ""}, {"Også b", "Y", ""}}, "b.dat");
  const std::string a = vc.disk.Bytes("a.dat"), b = vc.disk.Bytes("b.dat");
  // The blank after each listing returns to the menu, so the next key is a choice again.
  vc.Key('1').Line("a").Line("X").Key(' ').Key('2').Line("b").Line("Y").Key(' ').Key('4');
  const RunResult r = vc.Run(ExtractMenu);
  EXPECT_FALSE(r.script_exhausted);
  EXPECT_FALSE(r.ended) << r.report;
  EXPECT_EQ(vc.disk.open_files(), 0);
  EXPECT_EQ(vc.disk.Bytes("a.dat"), a);
  EXPECT_EQ(vc.disk.Bytes("b.dat"), b);
  EXPECT_EQ(vc.disk.files.size(), 5u);  // the three design files and the two card files

  // Stopped at the second listing: the first file is closed, the second shows.
  vc.Key('1').Line("a").Line("X").Key(' ').Key('2').Line("b").Line("Y");
  EXPECT_TRUE(vc.Run(ExtractMenu).script_exhausted);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Fra b", "Også b"}));
  // Just b.dat is open: the first choice closed a.dat when its listing ended.
  EXPECT_EQ(vc.disk.open_files(), 1);
  State.CardFile.CloseRecordFile();
}

}  // namespace
}  // namespace vimo
