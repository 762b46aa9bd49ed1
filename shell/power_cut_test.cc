// Power cuts at every step of the commands that write: whatever the program
// said it saved is on the disk after the cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console/key_codes.h"
#include "records/card_record.h"
#include "shell/main_loop.h"
#include "testing/card_test_support.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

using Files = std::map<std::string, std::string>;

// Cuts the power at every step of a run of the main loop: after every
// change of the disk and every sync, at every mark of the script and at the
// end, every disk a cut may leave is checked, with how far the program had
// got by then: `stage` counts the marks the program has passed (each stands
// where the program has shown that something is saved and asks for the
// next key). Where a step allows too many disks to try them all, a sample
// is tried.
class PowerCuts {
 public:
  using Check = std::function<void(int stage, const Files& files)>;

  PowerCuts(VirtualConsole& vc, Check check) : vc_(vc), check_(std::move(check)) {
    vc.disk.on_change = [this] { CutNow(); };
  }
  ~PowerCuts() { vc_.disk.on_change = nullptr; }
  PowerCuts(const PowerCuts&) = delete;
  PowerCuts& operator=(const PowerCuts&) = delete;

  // Marks the point the program has reached when it asks for the next key.
  void Mark() {
    vc_.Then([this] {
      ++stage_;
      CutNow();
    });
  }
  // Runs the main loop over the script, to its end.
  void Run() {
    ASSERT_TRUE(vc_.Run(MainLoop).script_exhausted);
    CutNow();
  }
  int stage() const { return stage_; }
  // Reports what was tried, for the record.
  void Report(const std::string& what) const {
    std::printf("[ power cuts ] %s: %d steps, %zu disks\n", what.c_str(), steps_, disks_);
  }

 private:
  static constexpr size_t kMostDisksAStep = 5000;

  void CutNow() {
    if (::testing::Test::HasFailure()) return;  // one failure tells enough
    ++steps_;
    const size_t outcomes = vc_.disk.PowerCutOutcomes();
    for (size_t i = 0; i < std::min(outcomes, kMostDisksAStep); ++i) {
      const size_t n = outcomes <= kMostDisksAStep ? i : vc_.disk.PowerCutOutcome(i);
      check_(stage_, vc_.disk.FilesAfterPowerCut(n));
      ++disks_;
      if (::testing::Test::HasFailure()) return;
    }
  }

  VirtualConsole& vc_;
  Check check_;
  int stage_ = 0;
  int steps_ = 0;
  size_t disks_ = 0;
};

const std::vector<TestCard> kNewCards = {{"Hansen", "Gade 1", "Byen", 11},
                                         {"Jensen", "Vej 2", "Byen", 22},
                                         {"Olsen", "Sti 3", "By", 33}};
const std::string kOldCards =
    CardFileBytes({{"Gammel", "Vej", "By", 1}, {"Ældre", "Sti", "By", 2}});

void TypeCard(VirtualConsole& vc, const TestCard& card) {
  vc.Line(card.name).Line(card.field2).Line(card.field3).Line(std::to_string(card.number));
}

// The card file after a cut: `before`, then `kept` of the new cards at least
// and one more at most, then at most a cut piece of the next, which readers
// skip and the next card added replaces.
void ExpectCards(const std::string& file, const std::string& before, size_t kept) {
  ASSERT_EQ(file.substr(0, before.size()), before);
  const std::string added = file.substr(before.size());
  const size_t whole = added.size() / kCardSize;
  EXPECT_GE(whole, kept);
  EXPECT_LE(whole, kept + 1);
  std::string expected;
  for (size_t i = 0; i < kNewCards.size() && i <= whole; ++i) expected += CardBytes(kNewCards[i]);
  EXPECT_EQ(added, expected.substr(0, added.size()));
}

// Every file but kort.dat is as it was.
void ExpectOthersKept(const Files& files, const Files& before) {
  Files others = files, expected = before;
  others.erase("kort.dat");
  expected.erase("kort.dat");
  EXPECT_EQ(others, expected);
}

class PowerCutTest : public ::testing::Test {
 protected:
  PowerCutTest() {
    InstallDesignFiles(vc.disk);
    designs = vc.disk.files;
  }

  VirtualConsole vc;
  Files designs;
};

// Menu 1: the file is created (stage 1: the entry form is shown), then
// three cards typed, each confirmed by the prompt for the next name.
TEST_F(PowerCutTest, CreatingAFileAndTypingThreeCards) {
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "an existing file emptied" : "a new file");
    VirtualConsole fresh;
    InstallDesignFiles(fresh.disk);
    if (existing) fresh.disk.files["kort.dat"] = kOldCards;
    const Files designs = fresh.disk.files;
    PowerCuts power(fresh, [&](int stage, const Files& files) {
      SCOPED_TRACE("stage " + std::to_string(stage));
      ExpectOthersKept(files, designs);
      const auto file = files.find("kort.dat");
      if (stage == 0) {
        if (file != files.end() && !file->second.empty()) {
          EXPECT_EQ(file->second, kOldCards);
        }
        return;
      }
      ASSERT_NE(file, files.end());
      ExpectCards(file->second, "", static_cast<size_t>(stage - 1));
    });
    fresh.Key('1').Line("kort").Line("j");
    power.Mark();
    for (const TestCard& card : kNewCards) {
      TypeCard(fresh, card);
      power.Mark();
    }
    fresh.Line("!!!");
    power.Run();
    EXPECT_EQ(power.stage(), 4);
    power.Report(existing ? "menu 1, a file emptied" : "menu 1, a new file");
  }
}

// F5 and menu 1 on a file of cards: at every step its old cards are whole
// in the file or in the trash, never in neither; once the main menu (F5)
// or the entry form (menu 1) asks for a key, the file is gone or empty
// whatever the cut leaves.
TEST_F(PowerCutTest, DeletingAndEmptyingKeepTheOldCardsInTheTrash) {
  const struct {
    const char* what;
    std::function<void(VirtualConsole&)> keys;
    const char* file_after;  // null: gone
  } cases[] = {
      {"F5", [](VirtualConsole& c) { c.Extended(kScanF5).Line("kort").Line("j"); }, nullptr},
      {"menu 1", [](VirtualConsole& c) { c.Key('1').Line("kort").Line("j"); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VirtualConsole fresh;
    InstallDesignFiles(fresh.disk);
    fresh.disk.files["kort.dat"] = kOldCards;
    const Files designs = fresh.disk.files;
    PowerCuts power(fresh, [&](int stage, const Files& files) {
      SCOPED_TRACE("stage " + std::to_string(stage));
      ExpectOthersKept(files, designs);
      const auto file = files.find("kort.dat");
      bool in_trash = false;
      for (const MemoryDisk::Trashed& trashed : fresh.disk.trash)
        in_trash = in_trash || trashed.bytes == kOldCards;
      EXPECT_TRUE(in_trash || (file != files.end() && file->second == kOldCards));
      if (stage == 1) {
        if (c.file_after) {
          ASSERT_NE(file, files.end());
          EXPECT_EQ(file->second, c.file_after);
        } else {
          EXPECT_EQ(file, files.end());
        }
      }
    });
    c.keys(fresh);
    power.Mark();
    if (c.file_after) fresh.Line("!!!");
    power.Run();
    EXPECT_EQ(power.stage(), 1);
    EXPECT_EQ(fresh.disk.trash.size(), 1u);
    power.Report(c.what);
  }
}

// Menu 2: three cards added, each confirmed by "Flere tilføjelser?".
TEST_F(PowerCutTest, AddingThreeCards) {
  vc.disk.files["kort.dat"] = kOldCards;
  const Files designs = vc.disk.files;
  PowerCuts power(vc, [&](int stage, const Files& files) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    ExpectOthersKept(files, designs);
    ExpectCards(files.at("kort.dat"), kOldCards, static_cast<size_t>(stage));
  });
  vc.Key('2').Line("kort");
  for (const TestCard& card : kNewCards) {
    TypeCard(vc, card);
    power.Mark();
    vc.Line(&card == &kNewCards.back() ? "n" : "j");
  }
  power.Run();
  EXPECT_EQ(power.stage(), 3);
  power.Report("menu 2");
}

// Menus 4 and 5: a card changed in place is the old card or the new one,
// and the new one once the card is shown again.
TEST_F(PowerCutTest, ChangingACard) {
  const std::string second = CardBytes({"Ældre", "Sti", "By", 2});
  const struct {
    const char* what;
    std::function<void(VirtualConsole&)> keys;
    std::string changed_first;
  } cases[] = {
      {"menu 4",
       [](VirtualConsole& c) {
         c.Key('4').Line("kort").Line("Gammel").Line("j").Key('2').Line("Ny").Escape();
       },
       CardBytes({"Gammel", "Ny", "By", 1})},
      {"menu 5", [](VirtualConsole& c) { c.Key('5').Line("kort").Key('4').Line("-5"); },
       CardBytes({"Gammel", "Vej", "By", -5})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VirtualConsole fresh;
    InstallDesignFiles(fresh.disk);
    fresh.disk.files["kort.dat"] = kOldCards;
    const Files designs = fresh.disk.files;
    const std::string changed = c.changed_first + second;
    size_t cut_rewrites = 0;
    PowerCuts power(fresh, [&](int stage, const Files& files) {
      ExpectOthersKept(files, designs);
      const std::string& file = files.at("kort.dat");
      if (stage == 1) {
        EXPECT_EQ(file, changed);
      } else if (file != kOldCards && file != changed) {
        // Not yet shown as saved: the rewrite may be cut part way, new
        // bytes up to the cut and old ones after it; the other card stays.
        ASSERT_EQ(file.size(), kOldCards.size());
        size_t cut_at = 0;
        while (cut_at < kCardSize && file[cut_at] == changed[cut_at]) ++cut_at;
        EXPECT_EQ(file.substr(cut_at), kOldCards.substr(cut_at));
        ++cut_rewrites;
      }
    });
    c.keys(fresh);
    power.Mark();
    power.Run();
    EXPECT_EQ(power.stage(), 1);
    EXPECT_EQ(fresh.disk.Bytes("kort.dat"), changed);
    EXPECT_GT(cut_rewrites, 0u);
    power.Report(c.what);
  }
}

// Each design file replaced through the design menu (F3): at every step it
// is the old record or the new one, and the new one once the main menu is
// drawn again; a draft may be left, which the next start removes.
TEST_F(PowerCutTest, ReplacingEachDesignFile) {
  // design.003 is replaced first, design.001 last.
  const char* const order[] = {"design.003", "design.002", "design.001"};
  const auto script = [](VirtualConsole& console, PowerCuts* power) {
    console.Extended(kScanF3).Key('3').Line("2").Line("15");
    if (power) power->Mark();
    console.Extended(kScanF3).Key('2').Line("A").Line("B").Line("C").Line("D");
    if (power) power->Mark();
    console.Extended(kScanF3).Key('1');
    for (int i = 0; i < 10; ++i) console.Line("m" + std::to_string(i));
    if (power) power->Mark();
  };
  // The new records, from a run without cuts.
  script(vc, nullptr);
  ASSERT_TRUE(vc.Run(MainLoop).script_exhausted);
  const Files replaced = vc.disk.files;
  for (const char* name : order) ASSERT_NE(replaced.at(name), designs.at(name)) << name;

  VirtualConsole fresh;
  InstallDesignFiles(fresh.disk);
  PowerCuts power(fresh, [&](int stage, const Files& files) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    for (int i = 0; i < 3; ++i) {
      const std::string& now = files.at(order[i]);
      if (stage > i || now != designs.at(order[i])) {
        EXPECT_EQ(now, replaced.at(order[i])) << order[i];
      }
    }
    for (const auto& [name, bytes] : files) {
      if (!designs.count(name)) {
        EXPECT_EQ(name.substr(0, 8), ".design.") << name;
      }
    }
  });
  script(fresh, &power);
  power.Run();
  EXPECT_EQ(power.stage(), 3);
  EXPECT_EQ(fresh.disk.files, replaced);
  power.Report("design files");
}

}  // namespace
}  // namespace vimo
