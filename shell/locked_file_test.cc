// Another program holding a lock on the card file: the program waits for it
// while it reads keys, says so after a second, and lets the user give up
// the command or end the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/key_codes.h"
#include "console/lock_wait.h"
#include "records/card_record.h"
#include "shell/main_loop.h"
#include "testing/card_test_support.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

const std::string kCards =
    CardFileBytes({{"Gammel", "Vej", "By", 1}, {"Ældre", "Sti", "By", 2}, {"Ny", "Gade", "By", 3}});
const std::string kNotice = " Filen er låst af et andet program - Esc: fortryd";

// The lock another program holds on kort.dat.
struct Holder {
  const char* what;
  uint64_t offset, length;
  bool exclusive;
};
constexpr Holder kWholeFile = {"the whole file", 0, 0, true};
constexpr Holder kSecondCard = {"the second card", kCardSize, kCardSize, true};
constexpr Holder kShared = {"a shared lock", 0, 0, false};

// The main loop on kort.dat while another program holds `holder`, from the
// first key on, until `release_ms` into the first wait for it (-1: for the
// whole run). Row 24 as the user saw it is kept at every change.
struct LockedFile {
  LockedFile() {
    InstallDesignFiles(vc.disk);
    vc.disk.files["kort.dat"] = kCards;
  }
  void Hold(const Holder& holder, int64_t release_ms, const std::string& file = "kort.dat") {
    ASSERT_FALSE(vc.disk.Open(file, /*writable=*/true, &other));
    ASSERT_EQ(other->TryLock(holder.offset, holder.length, holder.exclusive), TryLockResult::kHeld);
    vc.disk.on_lock_wait = [this, holder, release_ms] {
      if (waited_from < 0) waited_from = vc.now_ms();
      tried_busy = true;
      if (release_ms >= 0 && vc.now_ms() - waited_from >= release_ms)
        other->Unlock(holder.offset, holder.length);
    };
    vc.on_present = [this](const ScreenModel&) {
      const std::string row = vc.PresentedRowText(24);
      if (row == kNotice && last_row != kNotice) ++notices;
      last_row = row;
      if (row == kNotice && noticed_at < 0) {
        noticed_at = vc.now_ms() - waited_from;
        screen_at_notice = vc.ScreenText();
      }
      if (row != kNotice && noticed_at >= 0 && waited_for < 0)
        waited_for = vc.now_ms() - waited_from;
    };
  }
  // The run ends in the main menu, the script used up.
  void ExpectBackInTheMainMenu(const RunResult& r) {
    EXPECT_TRUE(r.script_exhausted);
    EXPECT_EQ(vc.Text(6, 17, 15), "Indtast ønske: ");
    EXPECT_EQ(vc.disk.open_names().size(), 1u);  // only the other program's file is open
  }

  VirtualConsole vc;
  std::unique_ptr<DiskFile> other;
  int64_t waited_from = -1;
  bool tried_busy = false;
  int64_t noticed_at = -1;  // into the first wait
  int64_t waited_for = -1;  // the notice went then
  int notices = 0;          // times it came
  std::string last_row;
  std::string screen_at_notice;
};

// Menu 2 tests that it could write before it draws the entry form, and waits
// there: any lock of another program on the file holds it up.
TEST(LockedFile, AddingWaitsBeforeTheEntryForm) {
  for (const Holder& holder : {kWholeFile, kSecondCard, kShared}) {
    SCOPED_TRACE(holder.what);
    LockedFile t;
    t.Hold(holder, 2000);
    t.vc.Key('2').Line("kort").Idle(5000).Line("Hansen").Line("").Line("").Line("7").Line("n");
    t.ExpectBackInTheMainMenu(t.vc.Run(MainLoop));
    EXPECT_EQ(t.noticed_at, 1000);
    EXPECT_EQ(t.waited_for, 2050);
    // The notice stood over the main menu, with the name typed: no form yet.
    EXPECT_NE(t.screen_at_notice.find("Indtast ønske:"), std::string::npos);
    EXPECT_NE(t.screen_at_notice.find("karakterer >: kort"), std::string::npos);
    EXPECT_EQ(t.screen_at_notice.find("TILFØJELSE"), std::string::npos);
    EXPECT_EQ(t.vc.disk.Bytes("kort.dat"), kCards + CardBytes({"Hansen", "", "", 7}));
  }
}

// Who waits for which lock: the readers for a write lock on what they read,
// a change of a card for any lock on that card; each then goes on.
TEST(LockedFile, EachCommandWaitsForTheLocksThatStandInItsWay) {
  const struct {
    const char* what;
    Holder holder;
    std::function<void(VirtualConsole&)> keys;
    bool waits;
    std::string file;  // afterwards
  } cases[] = {
      {"listing, a write lock", kSecondCard,
       [](VirtualConsole& c) { c.Key('3').Key('S').Line("kort").Idle(5000).Key(' '); }, true,
       kCards},
      {"listing, a shared lock", kShared,
       [](VirtualConsole& c) { c.Key('3').Key('S').Line("kort").Idle(5000).Key(' '); }, false,
       kCards},
      {"sorting, a write lock", kWholeFile,
       [](VirtualConsole& c) { c.Key('6').Line("kort").Idle(5000).Key(' '); }, true, kCards},
      {"browsing, a shared lock on the card changed",
       {"", kCardSize, kCardSize, false},
       [](VirtualConsole& c) {
         c.Key('5').Line("kort").Enter().Key('4').Line("9").Idle(5000).Escape();
       },
       true,
       CardFileBytes(
           {{"Gammel", "Vej", "By", 1}, {"Ældre", "Sti", "By", 9}, {"Ny", "Gade", "By", 3}})},
      {"creating, a shared lock: emptied only once it goes", kShared,
       [](VirtualConsole& c) { c.Key('1').Line("kort").Line("j").Idle(5000).Line("!!!"); }, true,
       ""},
      {"finding, a write lock on another card",
       {"", 2 * kCardSize, kCardSize, true},
       [](VirtualConsole& c) {
         c.Key('4').Line("kort").Line("Gammel").Idle(5000).Line("j").Key('4').Line("5").Escape();
       },
       true,
       CardFileBytes(
           {{"Gammel", "Vej", "By", 5}, {"Ældre", "Sti", "By", 2}, {"Ny", "Gade", "By", 3}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LockedFile t;
    t.Hold(c.holder, 1500);
    c.keys(t.vc);
    t.ExpectBackInTheMainMenu(t.vc.Run(MainLoop));
    EXPECT_EQ(t.tried_busy, c.waits);
    EXPECT_EQ(t.noticed_at >= 0, c.waits);
    EXPECT_EQ(t.vc.disk.Bytes("kort.dat"), c.file);
  }
}

// Escape while the program waits gives up the command: nothing written or
// printed, no report, the main menu again. ALT-Q in each of its forms ends
// the run, with nothing written either.
TEST(LockedFile, EscapeGivesUpAndAltQEnds) {
  const struct {
    const char* what;
    std::function<void(LockedFile&)> keys;
  } commands[] = {
      {"adding, before the form",
       [](LockedFile& t) {
         t.Hold(kWholeFile, -1);
         t.vc.Key('2').Line("kort");
       }},
      {"adding, at the save",
       [](LockedFile& t) {
         // The other program takes its lock once the form is drawn.
         t.vc.Key('2').Line("kort").Then([&t] { t.Hold(kSecondCard, -1); });
         t.vc.Line("Hansen").Line("").Line("").Line("7");
       }},
      {"listing",
       [](LockedFile& t) {
         t.Hold(kWholeFile, -1);
         t.vc.Key('3').Key('S').Line("kort");
       }},
      {"printing",
       [](LockedFile& t) {
         t.Hold(kWholeFile, -1);
         t.vc.Key('3').Key('P').Line("kort");
       }},
      {"finding",
       [](LockedFile& t) {
         t.Hold(kWholeFile, -1);
         t.vc.Key('4').Line("kort").Line("Ny");
       }},
      {"browsing",
       [](LockedFile& t) {
         t.Hold(kWholeFile, -1);
         t.vc.Key('5').Line("kort");
       }},
      {"sorting",
       [](LockedFile& t) {
         t.Hold(kWholeFile, -1);
         t.vc.Key('6').Line("kort");
       }},
      {"extracting",
       [](LockedFile& t) {
         t.Hold(kWholeFile, -1);
         t.vc.Key('7').Key('1').Line("kort").Line("By");
       }},
      {"deleting",
       [](LockedFile& t) {
         t.Hold(kWholeFile, -1);
         t.vc.Extended(kScanF5).Line("kort").Line("j");
       }},
  };
  const struct {
    const char* what;
    std::function<void(VirtualConsole&)> keys;
    bool ends;
  } answers[] = {
      {"Escape", [](VirtualConsole& c) { c.Idle(1500).Escape(); }, false},
      {"ALT-Q", [](VirtualConsole& c) { c.Idle(1500).Extended(kScanAltQ); }, true},
      {"Ctrl-P", [](VirtualConsole& c) { c.Idle(1500).Key(16); }, true},
  };
  for (const auto& command : commands) {
    for (const auto& answer : answers) {
      SCOPED_TRACE(std::string(command.what) + ", " + answer.what);
      LockedFile t;
      command.keys(t);
      answer.keys(t.vc);
      const RunResult r = t.vc.Run(MainLoop);
      if (answer.ends) {
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.report, "");
      } else {
        t.ExpectBackInTheMainMenu(r);
        EXPECT_FALSE(r.ended);
      }
      EXPECT_EQ(t.noticed_at, 1000);
      EXPECT_EQ(t.vc.disk.Bytes("kort.dat"), kCards);
      EXPECT_EQ(t.vc.printer.output, "");
    }
  }
}

// F5 asks as always, and waits for the whole-file write lock only once the
// answer is "j" (another program's import holds it to its end): any lock
// on the file holds it up. Then the file goes, with what the other program
// wrote, to the trash.
TEST(LockedFile, DeletingWaitsForTheWholeFileAfterTheAnswer) {
  for (const Holder& holder : {kWholeFile, kSecondCard, kShared}) {
    SCOPED_TRACE(holder.what);
    LockedFile t;
    t.Hold(holder, 2000);
    bool waited_before_the_answer = false;
    t.vc.Extended(kScanF5).Line("kort").Then([&] { waited_before_the_answer = t.tried_busy; });
    t.vc.Line("j").Idle(5000).Key('x');
    t.ExpectBackInTheMainMenu(t.vc.Run(MainLoop));
    EXPECT_FALSE(waited_before_the_answer);
    EXPECT_EQ(t.noticed_at, 1000);
    EXPECT_EQ(t.waited_for, 2050);
    // The notice stood over the question, answered.
    EXPECT_NE(t.screen_at_notice.find("Slet filen 'kort' j/n: j"), std::string::npos);
    EXPECT_FALSE(t.vc.disk.Exists("kort.dat"));
    ASSERT_EQ(t.vc.disk.trash.size(), 1u);
    EXPECT_EQ(t.vc.disk.trash[0].bytes, kCards);
  }
}

// Escape while F5 waits: nothing deleted, and the main menu whole again, in
// the full screen and the user's colours, as a turn draws it afresh.
TEST(LockedFile, EscapeWhileDeletingWaitsGivesTheMainMenuBack) {
  LockedFile fresh;
  fresh.vc.Key('x');
  ASSERT_TRUE(fresh.vc.Run(MainLoop).script_exhausted);
  LockedFile t;
  t.Hold(kWholeFile, -1);
  t.vc.Extended(kScanF5).Line("kort").Line("j").Idle(1500).Escape();
  t.ExpectBackInTheMainMenu(t.vc.Run(MainLoop));
  EXPECT_EQ(t.vc.disk.Bytes("kort.dat"), kCards);
  EXPECT_TRUE(t.vc.disk.trash.empty());
  EXPECT_EQ(t.vc.ScreenText(), fresh.vc.ScreenText());
  for (const auto& [column, row] : {std::pair{1, 1}, std::pair{30, 15}, std::pair{80, 25}}) {
    EXPECT_EQ(t.vc.CellAt(column, row).bg, fresh.vc.CellAt(column, row).bg) << column << "," << row;
    EXPECT_EQ(t.vc.CellAt(column, row).fg, fresh.vc.CellAt(column, row).fg) << column << "," << row;
  }
  EXPECT_EQ(t.vc.screen().window().left, 1);
  EXPECT_EQ(t.vc.screen().window().bottom, 25);
}

// The main menu's own reading of a design file waits too; Escape there
// begins the turn again, which waits again until the lock goes.
TEST(LockedFile, EscapeWhileTheMainMenuReadsItsDesignBeginsTheTurnAgain) {
  LockedFile t;
  t.Hold(kWholeFile, 3000, "design.003");
  t.vc.Idle(1500).Escape().Idle(60000).Key('x');
  t.ExpectBackInTheMainMenu(t.vc.Run(MainLoop));
  EXPECT_EQ(t.noticed_at, 1000);
  EXPECT_EQ(t.notices, 2);             // the turn began again and waited again
  EXPECT_EQ(t.vc.CellAt(1, 1).bg, 1);  // the user's colours, read after the wait
}

// The program holds no lock of its own while it waits for the user: a whole
// session of every command, with another program's shared lock on the last
// card that holds up only the writes.
TEST(LockedFile, NoLockIsHeldWhileTheUserIsWaitedFor) {
  LockedFile t;
  t.Hold({"", 2 * kCardSize, kCardSize, false}, 200);
  t.vc.before_key_wait = [&t] {
    for (const MemoryDisk::Lock& lock : t.vc.disk.locks()) {
      EXPECT_EQ(lock.owner, t.other.get());
    }
  };
  t.vc.Key('1').Line("ny").Line("j").Line("A").Line("b").Line("c").Line("1").Line("!!!");
  t.vc.Key('2').Line("kort").Idle(1000).Line("B").Line("b").Line("c").Line("2").Line("n");
  t.vc.Key('3').Key('S').Line("kort").Key(' ');
  t.vc.Key('3').Key('P').Line("kort");
  t.vc.Key('4').Line("kort").Line("Ny").Line("j").Key('4').Line("5").Escape();
  t.vc.Key('5').Line("kort").Key('2').Line("x").Escape();
  t.vc.Key('6').Line("kort").Key(' ');
  t.vc.Key('7').Key('1').Line("kort").Line("By").Key(' ');
  t.vc.Extended(kScanF3).Key('3').Line("1").Line("14");
  t.ExpectBackInTheMainMenu(t.vc.Run(MainLoop));
  EXPECT_GT(t.vc.disk.lock_waits, 0);
  EXPECT_EQ(t.vc.disk.Bytes("kort.dat").size(), kCards.size() + kCardSize);
  EXPECT_NE(t.vc.printer.output, "");
}

}  // namespace
}  // namespace vimo
