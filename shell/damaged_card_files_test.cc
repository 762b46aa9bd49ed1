// Every reader of card files over the damaged files of one table: the
// screen listing (menu 3 S), find (menu 4), browse (menu 5), the sorted view
// (menu 6) and the extraction (menu 7), each from the main menu of a fresh
// program. Each takes the whole cards as they are and never the short tail
// after them, and leaves the file as it was, but for the card find changes.
#include "testing/damaged_card_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/platform.h"
#include "os/cp865.h"
#include "os/posix_disk.h"
#include "shell/main_loop.h"
#include "state/screen_helpers.h"
#include "testing/card_test_support.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

constexpr char kMenuPrompt[] = "     Indtast ønske:";

struct Outcome {
  RunResult result;
  std::vector<std::string> noted;  // what the script noted on the way
  std::vector<std::string> rows;   // the screen at the end, rows 1 to 25
  std::string file;                // kort.dat afterwards (its first card, when sparse)
  uint64_t size = 0;
};

using Script = std::function<void(VirtualConsole&, std::vector<std::string>& noted)>;

// The main menu of a fresh program with the design files and `file` as
// kort.dat: in memory, or for the sparse file in a directory of the real
// disk. `write_budget` limits what a file in memory may be written.
Outcome RunMenu(const DamagedCardFile& file, const Script& script, int64_t write_budget = -1) {
  Outcome outcome;
  VirtualConsole vc;
  InstallDesignFiles(vc.disk);
  std::unique_ptr<CardFileDirectory> dir;
  std::unique_ptr<PosixDisk> disk;
  if (file.sparse()) {
    dir = std::make_unique<CardFileDirectory>(file);
    for (const auto& [name, bytes] : vc.disk.files) dir->Write(name, bytes);
    disk = std::make_unique<PosixDisk>();
    InstallPlatform(vc, *disk, vc.printer);
  } else {
    vc.disk.files["kort.dat"] = file.bytes;
    vc.disk.write_budget = write_budget;
  }
  script(vc, outcome.noted);
  outcome.result = vc.Run([] {
    MainColours();
    MainLoop();
  });
  for (int row = 1; row <= 25; ++row) outcome.rows.push_back(vc.RowText(row));
  if (file.sparse()) {
    outcome.file = dir->Head(kCardSize);
    outcome.size = dir->Size();
  } else {
    outcome.file = vc.disk.Bytes("kort.dat");
    outcome.size = outcome.file.size();
  }
  return outcome;
}

// The first word of every row from `first` to `last` that is not blank.
std::vector<std::string> FirstWords(const std::vector<std::string>& rows, int first, int last) {
  std::vector<std::string> words;
  for (int row = first; row <= last; ++row) {
    std::istringstream in(rows[row - 1]);
    if (std::string word; in >> word) words.push_back(word);
  }
  return words;
}

std::vector<std::string> Names(const std::vector<TestCard>& cards) {
  std::vector<std::string> names;
  names.reserve(cards.size());
  for (const TestCard& card : cards) names.push_back(card.name);
  return names;
}

// The card file as it was, and as the program left it: sound, no keys
// missing, and the file unchanged.
void ExpectUntouched(const DamagedCardFile& file, const Outcome& outcome) {
  EXPECT_FALSE(outcome.result.ended) << outcome.result.report;
  EXPECT_TRUE(outcome.result.script_exhausted);
  EXPECT_EQ(outcome.size, file.size());
  EXPECT_EQ(outcome.file, file.sparse() ? std::string(kCardSize, '\0') : file.bytes);
}

const std::vector<DamagedCardFile>& Files() {
  static const std::vector<DamagedCardFile> files = DamagedCardFiles();
  return files;
}

TEST(DamagedCardFiles, ScreenListingShowsTheWholeCards) {
  for (const DamagedCardFile& file : Files()) {
    SCOPED_TRACE(file.what);
    const Outcome o =
        RunMenu(file, [](VirtualConsole& vc, auto&) { vc.Key('3').Key('s').Line("kort"); });
    ExpectUntouched(file, o);
    if (file.sparse()) {
      // The first page of eight empty cards, waiting for a key.
      for (int row = 7; row <= 21; row += 2) EXPECT_EQ(o.rows[row - 1], std::string(78, ' ') + "0");
      EXPECT_TRUE(o.rows[22].starts_with("-[ Tryk på en tast ]---")) << o.rows[22];
      continue;
    }
    EXPECT_NE(o.rows[1].find("* Slut på fil *"), std::string::npos);
    if (file.whole_cards() == 0) {
      EXPECT_EQ(FirstWords(o.rows, 5, 22), (std::vector<std::string>{"Filen"}));
      EXPECT_EQ(o.rows[9], "     Filen er tom");
    } else {
      EXPECT_EQ(FirstWords(o.rows, 5, 22), Names(file.cards));
      for (size_t i = 0; i < file.cards.size(); ++i)
        EXPECT_EQ(o.rows[6 + 2 * i].substr(0, file.cards[i].name.size()), file.cards[i].name);
    }
  }
}

// A search for the name of the cut card and for the last whole card: a card
// found has its Number changed to 8 in its place; no other byte changes.
TEST(DamagedCardFiles, FindTakesOnlyWholeCards) {
  for (const DamagedCardFile& file : Files()) {
    SCOPED_TRACE(file.what);
    std::vector<std::string> searches = {file.sparse() ? "" : "Jensen"};
    if (!file.cards.empty() && file.cards.back().name != "Jensen")
      searches.push_back(file.cards.back().name);
    for (const std::string& search : searches) {
      SCOPED_TRACE(search);
      int found = -1;
      if (file.sparse()) found = 0;
      for (size_t i = 0; i < file.cards.size() && found < 0; ++i)
        if (file.cards[i].name == search) found = static_cast<int>(i);
      const Outcome o = RunMenu(file, [&](VirtualConsole& vc, std::vector<std::string>& noted) {
        vc.Key('4').Line("kort").Line(search);
        vc.Then([&] { noted = {vc.RowText(8), vc.RowText(17), vc.RowText(21)}; });
        if (found >= 0) {
          vc.Line("j").Key('4').Line("8").Escape();
        } else if (file.whole_cards() > 0) {
          vc.Key(' ');  // the key after the message
        }
      });
      EXPECT_FALSE(o.result.ended) << o.result.report;
      EXPECT_TRUE(o.result.script_exhausted);
      EXPECT_EQ(o.rows[16], kMenuPrompt);  // back at the main menu
      ASSERT_EQ(o.noted.size(), 3u);
      std::string expected = file.sparse() ? std::string(kCardSize, '\0') : file.bytes;
      if (found >= 0) {
        EXPECT_EQ(o.noted[0], search.empty() ? "     Navn:" : "     Navn:         " + search);
        EXPECT_EQ(o.noted[2], "     Ønsker du at ændre oplysninger? j/n:");
        const size_t at = file.sparse() ? 0 : found * size_t{kCardSize};
        expected[at + 93] = 8;
        expected[at + 94] = 0;
      } else if (file.whole_cards() > 0) {
        EXPECT_EQ(o.noted[0], "     Kunne ikke finde \"" + search + "\"");
      } else {
        EXPECT_EQ(o.noted[1], kMenuPrompt);  // ended quietly
      }
      EXPECT_EQ(o.size, file.size());
      EXPECT_EQ(o.file, expected);
    }
  }
}

// Enter on every card shows each whole card once and writes it back as it
// was, one write a card; the sparse file's first card, then Escape.
TEST(DamagedCardFiles, BrowseShowsEachWholeCardAndWritesItBackAsItWas) {
  for (const DamagedCardFile& file : Files()) {
    SCOPED_TRACE(file.what);
    const Outcome o = RunMenu(
        file,
        [&](VirtualConsole& vc, std::vector<std::string>& noted) {
          vc.Key('5').Line("kort");
          const size_t cards = file.sparse() ? 1 : file.cards.size();
          for (size_t i = 0; i < cards; ++i) {
            vc.Then([&] { noted.push_back(vc.Text(1, 8, 59) + "|" + vc.RowText(2)); });
            if (file.sparse()) {
              vc.Escape();
            } else {
              vc.Enter();
            }
          }
        },
        static_cast<int64_t>(file.whole_cards() * kCardSize));
    ExpectUntouched(file, o);
    EXPECT_EQ(o.rows[16], kMenuPrompt);  // back at the main menu
    std::vector<std::string> shown;
    for (const std::string& name : file.sparse() ? std::vector<std::string>{""} : Names(file.cards))
      shown.push_back(std::string(10, ' ') + name + std::string(49 - name.size(), ' ') + "|" +
                      " ÆNDRE/OPDATERE" + std::string(34, ' ') + "Videre...tryk retur");
    EXPECT_EQ(o.noted, shown);
  }
}

TEST(DamagedCardFiles, SortedViewShowsTheNamesOfTheWholeCardsInOrder) {
  for (const DamagedCardFile& file : Files()) {
    SCOPED_TRACE(file.what);
    const Outcome o = RunMenu(file, [](VirtualConsole& vc, auto&) { vc.Key('6').Line("kort"); });
    if (file.sparse()) {
      // More names than any memory holds: refused before anything is drawn.
      EXPECT_TRUE(o.result.ended);
      EXPECT_EQ(o.result.exit_code, 203) << o.result.report;
      EXPECT_NE(o.result.report.find("kort.dat"), std::string::npos) << o.result.report;
      for (const std::string& row : o.rows) EXPECT_EQ(row.find("SORTERE"), std::string::npos);
      EXPECT_EQ(o.size, file.size());
      continue;
    }
    ExpectUntouched(file, o);
    std::vector<std::string> sorted = Names(file.cards);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(FirstWords(o.rows, 4, 21), sorted);
    EXPECT_NE(o.rows[1].find("* Slut på fil *"), std::string::npos);
  }
}

// The interval that holds every Number: every whole card, in file order.
TEST(DamagedCardFiles, ExtractionListsEveryWholeCard) {
  for (const DamagedCardFile& file : Files()) {
    SCOPED_TRACE(file.what);
    const Outcome o = RunMenu(file, [](VirtualConsole& vc, auto&) {
      vc.Key('7').Key('3').Line("kort").Line("-32768").Line("32767");
    });
    ExpectUntouched(file, o);
    if (file.sparse()) {
      // The first page of twelve empty cards, waiting for a key.
      for (int row = 6; row <= 17; ++row) EXPECT_EQ(o.rows[row - 1], std::string(74, ' ') + "0");
      EXPECT_TRUE(o.rows[22].starts_with("---[ Videre...tryk på en tast ]---")) << o.rows[22];
      continue;
    }
    EXPECT_EQ(FirstWords(o.rows, 5, 21), Names(file.cards));
    EXPECT_TRUE(o.rows[22].starts_with("---[ Slut.....tryk på en tast ]---")) << o.rows[22];
  }
}

}  // namespace
}  // namespace vimo
