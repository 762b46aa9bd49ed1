#include "query/sorted_view.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "cards/card_file.h"
#include "console/platform.h"
#include "os/cp865.h"
#include "os/posix_disk.h"
#include "state/program_state.h"
#include "testing/card_test_support.h"
#include "testing/damaged_card_files.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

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

// The names of kort.dat in the order of the sorted view, and the file
// position of each.
std::vector<std::string> SortedFileNames(VirtualConsole& vc,
                                         std::vector<uint32_t>* positions = nullptr) {
  std::vector<std::string> names;
  const RunResult r = vc.Run([&] {
    State.CardFile.Bind(ProgramDirectory(), "kort.dat");
    ASSERT_EQ(State.CardFile.OpenRecordFile(kCardSize), 0);
    const SortedNames sorted = LoadSortedNames(State.CardFile);
    for (size_t k = 0; k < sorted.size(); ++k) {
      names.push_back(Cp865ToUtf8(sorted.Name(k)));
      if (positions) positions->push_back(sorted.FileIndex(k));
    }
    CloseCardFile();
  });
  EXPECT_FALSE(r.ended) << r.report;
  return names;
}

TEST(SortedView, OrdersByCodePageBytesAPrefixFirst) {
  VirtualConsole vc;
  const std::vector<TestCard> cards = {{"Bo"},    {"bo"},  {"Bo "}, {"Åse"},
                                       {"Zorro"}, {"ærø"}, {"10"}};
  EXPECT_TRUE(RunView(vc, cards, 0).script_exhausted);  // at the end prompt

  const std::vector<std::string> order = {"10", "Bo", "Bo ", "Zorro", "bo", "Åse", "ærø"};
  EXPECT_EQ(SortedFileNames(vc), order);
  const std::vector<std::string> shown = {"10", "Bo", "Bo", "Zorro", "bo", "Åse", "ærø"};
  for (size_t i = 0; i < shown.size(); ++i) {
    const int row = 6 + 2 * static_cast<int>(i);
    EXPECT_EQ(vc.RowText(row), "     " + shown[i]) << row;
  }
  EXPECT_EQ(vc.disk.Bytes("kort.dat"), CardFileBytes(cards, kRemnantPadding));
}

TEST(SortedView, EqualNamesKeepFileOrder) {
  VirtualConsole vc;
  const std::vector<TestCard> cards = {{"Hansen", "1", "a", 1},  {"Andersen", "x", "b", 2},
                                       {"Hansen", "2", "c", 3},  {"Hans", "y", "d", 4},
                                       {"Hansen", "3", "e", -5}, {"Andersen", "z", "f", 6}};
  const RunResult r = RunView(vc, cards, 1);
  ASSERT_FALSE(r.script_exhausted);
  ASSERT_FALSE(r.ended) << r.report;
  std::vector<uint32_t> positions;
  EXPECT_EQ(
      SortedFileNames(vc, &positions),
      (std::vector<std::string>{"Andersen", "Andersen", "Hans", "Hansen", "Hansen", "Hansen"}));
  EXPECT_EQ(positions, (std::vector<uint32_t>{1, 5, 3, 0, 2, 4}));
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
  const std::vector<std::string> names = SortedFileNames(vc);
  ASSERT_EQ(names.size(), 1201u);
  EXPECT_EQ(names.front(), "N10001");
  EXPECT_EQ(names.back(), "N11201");
  EXPECT_EQ(vc.RowText(6), "     N11201");
  EXPECT_EQ(vc.Text(55, 2, 16), "* Slut på fil * ");
}

// Names that share their beginnings, equal names, empty names and damaged
// length bytes, over several pages.
std::string HardFileBytes() {
  std::vector<TestCard> cards;
  for (int i = 0; i < 300; ++i) {
    std::string name = i % 5 == 0 ? "Hansen" : "Hansen, " + std::to_string(i % 37);
    if (i % 11 == 0) name.clear();
    cards.push_back({name, std::to_string(i)});
  }
  std::string bytes = CardFileBytes(cards, kRemnantPadding);
  for (size_t i = 3; i < cards.size(); i += 13) bytes[i * kCardSize] = static_cast<char>(200);
  return bytes;
}

// The screen at each wait for a key, to the end, of the view of the cards
// `bytes` in `parts` parts; with `batch` 0 the names are all sorted before
// the first page, else as the pages come, `batch` at least at a time.
std::vector<std::string> Pages(const std::string& bytes, size_t parts, size_t batch) {
  VirtualConsole vc;
  InstallDesignFiles(vc.disk);
  vc.disk.files["kort.dat"] = bytes;
  std::vector<std::string> screens;
  for (size_t i = 0; i <= bytes.size() / kCardSize / 8; ++i)
    vc.Then([&] { screens.push_back(vc.ScreenText()); }).Key(' ');
  const RunResult r = vc.Run([&] {
    State.CardFile.Bind(ProgramDirectory(), "kort.dat");
    ASSERT_EQ(State.CardFile.OpenRecordFile(kCardSize), 0);
    if (batch == 0) {
      ShowSortedNames(LoadSortedNames(State.CardFile, parts));
      return;
    }
    NameLoad load(State.CardFile, parts);
    load.CountNames();
    load.PlaceNames();
    ShowSortedNames(load, batch);
  });
  EXPECT_FALSE(r.script_exhausted || r.ended) << r.report;
  EXPECT_EQ(vc.disk.Bytes("kort.dat"), bytes);
  return screens;
}

TEST(SortedView, TheSamePagesInAnyNumberOfParts) {
  const std::string bytes = HardFileBytes();
  const std::vector<std::string> one = Pages(bytes, 1, 0);
  ASSERT_EQ(one.size(), 300u / 8 + 1);
  EXPECT_NE(one.back().find("* Slut på fil *"), std::string::npos);
  for (const size_t parts : {2u, 5u}) EXPECT_EQ(Pages(bytes, parts, 0), one) << parts;
}

TEST(SortedView, SortedAsThePagesComeTheSamePages) {
  // Names in many runs of their first two bytes, some of a name or two,
  // some across pages, with equal names and damaged length bytes: a batch
  // of one sorts a run or two for a page, and pages begin inside runs.
  std::vector<TestCard> cards;
  for (int i = 0; i < 400; ++i) {
    const int run = (i * 7) % 23;
    std::string name = {static_cast<char>('A' + run), static_cast<char>('a' + run % 3)};
    if (run % 4 != 0) name += " " + std::to_string((i * 13) % (run + 2));
    cards.push_back({name, std::to_string(i)});
  }
  std::string bytes = CardFileBytes(cards, kRemnantPadding);
  for (size_t i = 5; i < cards.size(); i += 17) bytes[i * kCardSize] = static_cast<char>(200);
  const std::vector<std::string> whole = Pages(bytes, 1, 0);
  ASSERT_EQ(whole.size(), 400u / 8 + 1);
  for (const size_t parts : {1u, 2u, 5u})
    for (const size_t batch : {1u, 20u})
      EXPECT_EQ(Pages(bytes, parts, batch), whole) << parts << " " << batch;
  EXPECT_EQ(Pages(HardFileBytes(), 2, 1), Pages(HardFileBytes(), 1, 0));
}

// What another program does to kort.dat while the view reads it a second
// time, and the run-time error that ends the run: the same for any number of
// parts, before anything is drawn.
TEST(SortedView, AFileChangedWhileReadIsARunErrorInAnyNumberOfParts) {
  struct Case {
    const char* change;
    int code;
  };
  for (const Case c :
       {Case{"cut", 100}, Case{"removed", 2}, Case{"renamed", 100}, Case{"failing", 100}}) {
    SCOPED_TRACE(c.change);
    std::string report_of_one;
    for (const size_t parts : {1u, 3u}) {
      SCOPED_TRACE(parts);
      VirtualConsole vc;
      InstallDesignFiles(vc.disk);
      std::vector<TestCard> cards(200);
      for (int i = 0; i < 200; ++i) cards[i].name = "Navn " + std::to_string(i % 50);
      vc.disk.files["kort.dat"] = CardFileBytes(cards, kRemnantPadding);
      // Each part reads its share of so small a file at once: the first
      // `parts` reads count the names.
      size_t reads = 0;
      vc.disk.on_read = [&](const std::string&) {
        if (reads++ != parts) return;
        std::string& file = vc.disk.files["kort.dat"];
        const std::string change = c.change;
        if (change == "cut") file.resize(file.size() / 2);
        if (change == "removed") vc.disk.files.erase("kort.dat");
        if (change == "renamed") file[150 * kCardSize + 1] = 'X';  // "Xavn": counted as "Na"
        if (change == "failing") vc.disk.fail_reads = true;
      };
      const RunResult r = vc.Run([&] {
        State.CardFile.Bind(ProgramDirectory(), "kort.dat");
        ASSERT_EQ(State.CardFile.OpenRecordFile(kCardSize), 0);
        ShowSortedNames(LoadSortedNames(State.CardFile, parts));
      });
      EXPECT_TRUE(r.ended);
      EXPECT_EQ(r.exit_code, c.code);
      EXPECT_NE(r.report.find("kort.dat"), std::string::npos) << r.report;
      EXPECT_EQ(vc.ScreenText().find("SORTERE"), std::string::npos);
      if (parts == 1) report_of_one = r.report;
      else EXPECT_EQ(r.report, report_of_one);
      CloseCardFile();
    }
  }
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIMO_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VIMO_UNDER_ASAN 1
#endif

#ifndef VIMO_UNDER_ASAN
// Menu 6 on kort.dat of the real directory; true when it ended with run-time
// error 203 and the screen shows nothing of the view.
bool RefusedBeforeDrawing() {
  VirtualConsole vc;
  PosixDisk disk;
  InstallPlatform(vc, disk, vc.printer);
  vc.Line("kort");
  const RunResult r = vc.Run([] { RunCardFileCommand(SortedView); });
  const std::string screen = vc.ScreenText();
  return r.ended && r.exit_code == 203 && screen.find("SORTERE") == std::string::npos &&
         r.report.find("kort.dat") != std::string::npos;
}
#endif

TEST(SortedView, AFileBeyondTheAddressSpaceLimitIsRunError203BeforeAnythingIsDrawn) {
#ifdef VIMO_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#else
  // 4 GB of cards want about 1.5 GB for their names; the child process may
  // take 256 MB more than it has.
  const CardFileDirectory dir({"sparse, 4 GB", "", uint64_t{4'000'000'000}, {}});
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    uint64_t size_kib = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("VmSize:")) size_kib = std::stoull(line.substr(7));
    const rlimit limit{(size_kib + 256 * 1024) * 1024, (size_kib + 256 * 1024) * 1024};
    if (size_kib == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    _exit(RefusedBeforeDrawing() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace
}  // namespace vimo
