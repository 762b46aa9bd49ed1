#include "query/sorted_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/card_file.h"
#include "cards/card_test_support.h"
#include "design/design_test_support.h"
#include "shell/platform/cp865.h"
#include "shell/program_state.h"
#include "shell/testing/virtual_console.h"

namespace vimo {
namespace {

const std::string kRule(80, '-');

// Menu 6 on kort.dat, written from `cards` (or given as `bytes`), with
// `keys` keys for the waits.
RunResult RunView(VirtualConsole& vc, const std::string& bytes, int keys) {
  InstallDesignFiles(vc.disk);
  vc.disk.files["kort.dat"] = bytes;
  vc.Line("kort");
  for (int i = 0; i < keys; ++i) vc.Key(' ');
  return vc.Run([] { RunCardFileCommand(SortedView); });
}
RunResult RunView(VirtualConsole& vc, const std::vector<TestCard>& cards, int keys) {
  return RunView(vc, CardFileBytes(cards, kRemnantPadding), keys);
}

std::vector<std::string> BufferNames() {
  std::vector<std::string> names;
  for (const CardRecord& card : State.CardBuffer) names.push_back(Cp865ToUtf8(card.Name));
  return names;
}

TEST(SortedView, OrdersByCodePageBytesAPrefixFirst) {
  VirtualConsole vc;
  const std::vector<TestCard> cards = {{"Bo"},    {"bo"},  {"Bo "}, {"Åse"},
                                       {"Zorro"}, {"ærø"}, {"10"}};
  EXPECT_TRUE(RunView(vc, cards, 0).script_exhausted);  // at the end prompt

  const std::vector<std::string> order = {"10", "Bo", "Bo ", "Zorro", "bo", "Åse", "ærø"};
  EXPECT_EQ(BufferNames(), order);
  const std::vector<std::string> shown = {"10", "Bo", "Bo", "Zorro", "bo", "Åse", "ærø"};
  for (size_t i = 0; i < shown.size(); ++i) {
    const int row = 6 + 2 * static_cast<int>(i);
    EXPECT_EQ(vc.RowText(row), "     " + shown[i]) << row;
  }
  EXPECT_EQ(vc.disk.Bytes("kort.dat"), CardFileBytes(cards, kRemnantPadding));
}

TEST(SortedView, EqualNamesKeepFileOrderAndTheWholeCardMoves) {
  VirtualConsole vc;
  const std::vector<TestCard> cards = {{"Hansen", "1", "a", 1},  {"Andersen", "x", "b", 2},
                                       {"Hansen", "2", "c", 3},  {"Hans", "y", "d", 4},
                                       {"Hansen", "3", "e", -5}, {"Andersen", "z", "f", 6}};
  const RunResult r = RunView(vc, cards, 1);
  ASSERT_FALSE(r.script_exhausted);
  ASSERT_FALSE(r.ended) << r.report;
  std::string order;
  for (const CardRecord& card : State.CardBuffer) {
    order += Cp865ToUtf8(card.Field2) + Cp865ToUtf8(card.Field3) +
             std::to_string(static_cast<int16_t>(card.Number)) + " ";
  }
  EXPECT_EQ(order, "xb2 zf6 yd4 1a1 2c3 3e-5 ");
  EXPECT_EQ(vc.disk.Bytes("kort.dat"), CardFileBytes(cards, kRemnantPadding));
  EXPECT_EQ(vc.disk.open_files(), 0);
}

// For each page: the names on rows 6 to 20, the rule on row 22, and either
// the next-page prompt or, on the last page, the end text and key prompt.
TEST(SortedView, EightNamesAPageThenTheEndStep) {
  for (const int count : {0, 1, 8, 9, 17}) {
    SCOPED_TRACE(count);
    std::vector<TestCard> cards;
    std::vector<std::string> names;
    for (int i = count; i >= 1; --i) cards.push_back({"Kort " + std::to_string(100 + i)});
    for (int i = 1; i <= count; ++i) names.push_back("Kort " + std::to_string(100 + i));
    const int pages = count / 8 + 1;
    for (int page = 0; page < pages; ++page) {
      SCOPED_TRACE(page);
      VirtualConsole vc;
      ASSERT_TRUE(RunView(vc, cards, page).script_exhausted);
      EXPECT_EQ(vc.RowText(3), kRule);
      for (int slot = 0; slot < 8; ++slot) {
        const int k = page * 8 + slot;
        const int row = 6 + 2 * slot;
        EXPECT_EQ(vc.RowText(row), k < count ? "     " + names[k] : "") << row;
        EXPECT_EQ(vc.RowText(row + 1), "") << row + 1;
      }
      EXPECT_EQ(vc.RowText(22), kRule);
      if (page == pages - 1) {
        EXPECT_EQ(vc.RowText(2), " SORTERE PÅ NAVNE/NR" + std::string(34, ' ') + "* Slut på fil *");
        EXPECT_EQ(vc.Text(55, 2, 16), "* Slut på fil * ");
        EXPECT_EQ(vc.RowText(24), std::string(25, ' ') + "Tryk på en tast for at forsætte..");
        EXPECT_EQ(vc.tones.size(), 1u);
      } else {
        EXPECT_EQ(vc.RowText(2), " SORTERE PÅ NAVNE/NR");
        EXPECT_EQ(vc.RowText(24), "   Videre...tryk på en tast");
        EXPECT_TRUE(vc.tones.empty());
      }
    }
    // One key a page ends the command.
    VirtualConsole vc;
    const RunResult r = RunView(vc, cards, pages);
    EXPECT_FALSE(r.script_exhausted);
    EXPECT_FALSE(r.ended) << r.report;
  }
}

TEST(SortedView, NoLimitOfFiveHundredCards) {
  VirtualConsole vc;
  std::vector<TestCard> cards;
  for (int i = 1201; i >= 1; --i) cards.push_back({"N" + std::to_string(10000 + i)});
  EXPECT_TRUE(RunView(vc, cards, 150).script_exhausted);  // 1200 names fill 150 pages
  ASSERT_EQ(State.CardBuffer.size(), 1201u);
  EXPECT_EQ(Cp865ToUtf8(State.CardBuffer.front().Name), "N10001");
  EXPECT_EQ(Cp865ToUtf8(State.CardBuffer.back().Name), "N11201");
  EXPECT_EQ(vc.RowText(6), "     N11201");
  EXPECT_EQ(vc.Text(55, 2, 16), "* Slut på fil * ");
}

TEST(SortedView, OnlyTheWholeCardsOfADamagedFile) {
  VirtualConsole vc;
  const std::string bytes =
      CardFileBytes({{"Bente"}, {"Anne"}}, kRemnantPadding) + std::string(40, 'x');
  const RunResult r = RunView(vc, bytes, 1);
  ASSERT_FALSE(r.ended) << r.report;
  EXPECT_EQ(BufferNames(), (std::vector<std::string>{"Anne", "Bente"}));
  EXPECT_EQ(vc.disk.Bytes("kort.dat"), bytes);
}

}  // namespace
}  // namespace vimo
