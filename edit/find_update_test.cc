#include "edit/find_update.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/card_file.h"
#include "console/screen.h"
#include "state/program_state.h"
#include "testing/card_test_support.h"
#include "testing/design_test_support.h"
#include "testing/screen_picture.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

const std::string kRule(80, '-');

std::string Join(const std::vector<std::string>& cards) {
  std::string bytes;
  for (const std::string& card : cards) bytes += card;
  return bytes;
}

// The card at `index` of a card file's bytes.
std::string CardAt(const std::string& bytes, size_t index) {
  return bytes.substr(index * kCardSize, kCardSize);
}

// Menu 4 on kort.dat holding `bytes`; the keys after the file name are
// scripted by the test before it calls Run().
class FindUpdateTest : public CardCommandTest {
 protected:
  RunResult Run() { return RunCommand(FindAndUpdate); }
};

// Names that differ only in case or blanks, two equal names, an empty name
// and a last card; the search changes the Number of the card it finds to 7.
TEST_F(FindUpdateTest, FindsTheFirstCardOfExactlyThatName) {
  const std::vector<std::string> cards = {
      CardBytes({"hansen", "a", "a", 10}), CardBytes({"Hansen ", "b", "b", 11}),
      CardBytes({"Hansen", "c", "c", 12}), CardBytes({"", "d", "d", 13}),
      CardBytes({"Hansen", "e", "e", 14}), CardBytes({"Olsen", "f", "f", 15}),
  };
  const struct {
    const char* search;
    int found;  // -1: not found
  } cases[] = {
      {"Hansen", 2}, {"hansen", 0}, {"Hansen ", 1},  {"", 3},
      {"Olsen", 5},  {"olsen", -1}, {" Hansen", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.search + "'");
    const FreshCardRun run =
        RunOnFreshCardFile(FindAndUpdate, Join(cards), [&](VirtualConsole& console) {
          console.Line(c.search);
          if (c.found >= 0) {
            console.Line("j").Key('4').Line("7").Escape();
          } else {
            console.Key(' ');  // the key prompt
          }
        });
    const RunResult& r = run.result;
    const VirtualConsole& fresh = run.vc();
    ASSERT_FALSE(r.script_exhausted);
    ASSERT_FALSE(r.ended) << r.report;
    std::vector<std::string> expected = cards;
    if (c.found >= 0) {
      expected[c.found][93] = 7;
      expected[c.found][94] = 0;
    } else {
      EXPECT_EQ(fresh.RowText(8), std::string("     Kunne ikke finde \"") + c.search + "\"");
      EXPECT_EQ(fresh.RowText(6), "");  // the search line goes
      EXPECT_EQ(fresh.Text(26, 24, 33), "Tryk på en tast for at forsætte..");
    }
    EXPECT_EQ(run.File(), Join(expected));
  }
}

// Another program changes the found card while the user edits it: the edit
// is not written over it. The message stands for 2.5 s, then the card as it
// now is and the question again; "n" rewrites it as it is.
TEST_F(FindUpdateTest, CardChangedByAnotherProgramIsShownAgainAsItNowIs) {
  const std::string first = CardBytes({"Olsen", "a", "b", 1});
  const std::string theirs = CardBytes({"Hansen", "Gade", "Andet", 5});
  UseFile(first + CardBytes({"Hansen", "Gade", "By", 2}));
  vc.Line("Hansen").Line("j");
  vc.Then([&] { WriteAsAnotherProgram(vc.disk, "kort.dat", kCardSize, theirs); });
  vc.Key('2').Line("Ny gade").Escape();
  std::string message_row;
  vc.on_wait = [&](int ms) {
    if (ms == 2500) message_row = vc.RowText(21);
  };
  std::string shown_again;
  vc.Then([&] {
    shown_again = vc.RowText(13) + "|" + vc.RowText(21);
    EXPECT_EQ(File(), first + theirs);
  });
  vc.Line("n");
  ASSERT_FALSE(Run().script_exhausted);
  EXPECT_EQ(message_row, "     Kortet er ændret af et andet program");
  EXPECT_EQ(shown_again, "     By:           Andet|     Ønsker du at ændre oplysninger? j/n:");
  EXPECT_EQ(File(), first + theirs);
}

TEST_F(FindUpdateTest, SearchPromptClearsTheRestOfRow24) {
  UseFile(CardBytes({"Hansen", "", "", 0}));
  EXPECT_TRUE(Run().script_exhausted);
  EXPECT_EQ(vc.RowText(24), " Indtast navn du søger på:");
  EXPECT_EQ(vc.screen().CursorScreenColumn(), 28);
}

// An empty file ends the search at once: no message, nothing written, and
// the search screen stays as it was drawn.
TEST_F(FindUpdateTest, EmptyFileEndsQuietlyOnTheSearchScreen) {
  UseFile("");
  vc.Line("Hansen");
  vc.disk.write_budget = 0;
  const RunResult r = Run();
  ASSERT_FALSE(r.script_exhausted);
  ASSERT_FALSE(r.ended) << r.report;
  EXPECT_TRUE(ScreenIs(vc.screen(), R"(

  FIND/OPDATER                                   Søgenavn:  Hansen
--------------------------------------------------------------------------------


     Søgning på :  Hansen  i filen  kort.dat



















)"));
  EXPECT_EQ(File(), "");
}

TEST_F(FindUpdateTest, CardScreenAndQuestion) {
  UseFile(CardBytes({"Jensen", "x", "y", 1}) + CardBytes({"Hansen", "Gade 1", "Aarhus", -5}));
  vc.Line("Hansen");
  EXPECT_TRUE(Run().script_exhausted);
  // The search line of row 6 is gone.
  EXPECT_TRUE(ScreenIs(vc.screen(), R"(

  FIND/OPDATER                                   Søgenavn:  Hansen
--------------------------------------------------------------------------------




     Navn:         Hansen


     Adresse:      Gade 1

     By:           Aarhus

     Tlf:          -5





     Ønsker du at ændre oplysninger? j/n:




)"));
  EXPECT_EQ(vc.screen().CursorScreenColumn(), 43);
  EXPECT_EQ(vc.screen().CursorScreenRow(), 21);
}

// Only an answer starting with j or J opens the editor; any other answer
// still rewrites the card, unchanged, in its place.
TEST_F(FindUpdateTest, OnlyJOpensTheEditorAndTheCardIsRewrittenEitherWay) {
  const std::string card = CardBytes({"Hansen", "Gade", "By", 3});
  const struct {
    const char* answer;
    bool edits;
  } cases[] = {{"j", true}, {"J", true}, {"ja", true}, {" j", false}, {"", false}, {"n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.answer + "'");
    const FreshCardRun run = RunOnFreshCardFile(FindAndUpdate, card, [&](VirtualConsole& console) {
      console.disk.write_budget = kCardSize;  // exactly one write
      console.Line("Hansen").Line(c.answer);
      if (c.edits) console.Escape();
    });
    const RunResult& r = run.result;
    const VirtualConsole& fresh = run.vc();
    ASSERT_FALSE(r.script_exhausted);
    ASSERT_FALSE(r.ended) << r.report;
    EXPECT_EQ(fresh.disk.write_budget, 0);
    EXPECT_EQ(run.File(), card);
    EXPECT_EQ(fresh.RowText(23).substr(0, 10), c.edits ? "----------" : "");  // the legend's rule
  }
}

// Field 1, then field 4, then Escape: one write of the found record holding
// both changes. The other fields keep every byte, remnants and a damaged
// length byte included, and so do the other cards.
TEST_F(FindUpdateTest, TwoChangesGoToTheFoundRecordInOneWrite) {
  std::string found = CardBytes({"Hansen", "Gade", "By", 3});
  found[31 + 5] = '#';                 // a remnant after Field2
  found[62] = static_cast<char>(200);  // Field3's length byte above 30
  const std::string before = CardBytes({"Andersen", "a", "b", 1});
  const std::string after = CardBytes({"Hansen", "c", "d", 2});
  UseFile(before + found + after);
  vc.disk.write_budget = kCardSize;
  vc.Line("Hansen").Line("j").Key('1').Line("Hansen-Berg").Key('4').Line("-123").Escape();
  const RunResult r = Run();
  ASSERT_FALSE(r.script_exhausted);
  ASSERT_FALSE(r.ended) << r.report;

  std::string changed = found;
  const std::string name = CardBytes({"Hansen-Berg", "", "", 0}).substr(0, 31);
  changed.replace(0, 31, name);
  changed[93] = static_cast<char>(-123 & 0xFF);
  changed[94] = static_cast<char>(0xFF);
  EXPECT_EQ(File(), before + changed + after);
  EXPECT_EQ(vc.disk.write_budget, 0);
}

// The entry screen of each key: the heading, both rules, and only the chosen
// field's prompt, with the cursor at column 35 of its row.
TEST_F(FindUpdateTest, EntryScreenKeepsOnlyTheChosenPrompt) {
  const struct {
    uint8_t key;
    int row;
    const char* prompt;
  } cases[] = {{'1', 8, "Skriv nyt Navn:"},
               {'2', 11, "Skriv nyt Adresse:"},
               {'3', 13, "Skriv nyt By:"},
               {'4', 15, "Skriv nyt Tlf:"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const FreshCardRun run = RunOnFreshCardFile(
        FindAndUpdate, CardBytes({"Hansen", "Gade", "By", 3}),
        [&](VirtualConsole& console) { console.Line("Hansen").Line("j").Key(c.key); });
    const VirtualConsole& fresh = run.vc();
    EXPECT_TRUE(run.result.script_exhausted);
    EXPECT_EQ(fresh.RowText(2), " SKRIV NYE DATA");
    EXPECT_EQ(fresh.RowText(3), kRule);
    EXPECT_EQ(fresh.RowText(23), kRule);
    for (const int row : {8, 11, 13, 15}) {
      EXPECT_EQ(fresh.RowText(row), row == c.row ? std::string("     ") + c.prompt : "") << row;
    }
    EXPECT_EQ(fresh.RowText(21), "");
    EXPECT_EQ(fresh.screen().CursorScreenColumn(), 35);
    EXPECT_EQ(fresh.screen().CursorScreenRow(), c.row);
  }
}

// After an entry the card is not shown again: the legend and the key prompt
// are drawn over the last entry screen.
TEST_F(FindUpdateTest, LegendAndKeyPromptGoOverTheLastEntryScreen) {
  UseFile(CardBytes({"Hansen", "Gade", "By", 3}));
  vc.Line("Hansen").Line("j").Key('2').Line("Vej 9");
  EXPECT_TRUE(Run().script_exhausted);
  EXPECT_EQ(vc.RowText(2), " SKRIV NYE DATA");
  EXPECT_EQ(vc.RowText(8), std::string(59, ' ') + "<< 1 - Navn");
  EXPECT_EQ(vc.RowText(11), "     Skriv nyt Adresse:" + std::string(11, ' ') + "Vej 9" +
                                std::string(20, ' ') + "<< 2 - Adresse");
  EXPECT_EQ(vc.RowText(15), std::string(59, ' ') + "<< 4 - Tlf");
  EXPECT_EQ(vc.RowText(23), std::string(54, '-') + "[ * <ESC> afslutter * ]---");
  EXPECT_EQ(vc.RowText(21), "     Indtast nr:");
  EXPECT_EQ(vc.screen().CursorScreenColumn(), 18);
}

TEST_F(FindUpdateTest, RejectedNumberRedrawsTheWholeEntryScreen) {
  UseFile(CardBytes({"Hansen", "Gade", "By", 3}));
  vc.Line("Hansen").Line("j").Key('4').Line("12a");
  EXPECT_TRUE(Run().script_exhausted);
  EXPECT_EQ(vc.RowText(2), " SKRIV NYE DATA");
  EXPECT_EQ(vc.RowText(15), "     Skriv nyt Tlf:");  // the typed text is gone
  EXPECT_EQ(vc.RowText(16), "");
  EXPECT_EQ(vc.screen().CursorScreenColumn(), 35);
  EXPECT_EQ(vc.screen().CursorScreenRow(), 15);
  EXPECT_EQ(File(), CardBytes({"Hansen", "Gade", "By", 3}));
}

// An extended key is two keys: F1's 0 and 59 mean nothing, while a second
// code that is the byte of "3" chooses field 3.
TEST_F(FindUpdateTest, ExtendedKeyIsTwoKeys) {
  UseFile(CardBytes({"Hansen", "Gade", "By", 3}));
  vc.Line("Hansen").Line("j").Extended(kScanF1).Extended('3').Line("Odense").Escape();
  const RunResult r = Run();
  ASSERT_FALSE(r.script_exhausted);
  ASSERT_FALSE(r.ended) << r.report;
  EXPECT_EQ(File(), CardBytes({"Hansen", "Gade", "Odense", 3}));
}

// A card beyond the 32768th is found and written back in its own place.
TEST_F(FindUpdateTest, FindsAndRewritesACardBeyondSixteenBitPositions) {
  const int count = 40'001;
  std::string bytes;
  bytes.reserve(static_cast<size_t>(count) * kCardSize);
  for (int i = 0; i < count - 1; ++i) bytes += CardBytes({"Kort", "", "", static_cast<int16_t>(i)});
  bytes += CardBytes({"Sidst", "", "", 0});
  UseFile(bytes);
  vc.Line("Sidst").Line("j").Key('4').Line("9").Escape();
  const RunResult r = Run();
  ASSERT_FALSE(r.script_exhausted);
  ASSERT_FALSE(r.ended) << r.report;
  ASSERT_EQ(File().size(), bytes.size());
  EXPECT_EQ(CardAt(File(), count - 1), CardBytes({"Sidst", "", "", 9}));
  EXPECT_TRUE(File().compare(0, bytes.size() - kCardSize, bytes, 0, bytes.size() - kCardSize) == 0);
}

// Every card passes through the working card: without a match it holds the
// last card of the file, beyond the first read ahead, and the file is
// unchanged.
TEST_F(FindUpdateTest, WithoutAMatchTheWorkingCardHoldsTheLastCard) {
  std::string cards;
  for (int i = 0; i < 6000; ++i) cards += CardBytes({"N" + std::to_string(i), "", "", 1});
  const FreshCardRun run = RunOnFreshCardFile(
      FindAndUpdate, cards, [](VirtualConsole& console) { console.Line("N6000").Key(' '); });
  ASSERT_FALSE(run.result.script_exhausted);
  ASSERT_FALSE(run.result.ended) << run.result.report;
  EXPECT_EQ(run.vc().RowText(8), "     Kunne ikke finde \"N6000\"");
  EXPECT_EQ(run.File(), cards);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&State.CurrentCard), kCardSize),
            CardBytes({"N5999", "", "", 1}));
}

TEST_F(FindUpdateTest, FailedWriteEndsTheRunWithTheReport) {
  UseFile(CardBytes({"Hansen", "", "", 2}));
  vc.disk.write_budget = 0;
  vc.Line("Hansen").Line("n");
  const RunResult r = Run();
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 101);
  EXPECT_NE(r.report.find("kort.dat"), std::string::npos) << r.report;
  EXPECT_EQ(File(), CardBytes({"Hansen", "", "", 2}));
}

}  // namespace
}  // namespace vimo
