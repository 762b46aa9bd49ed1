// The random-key soak: the whole program on the virtual console, started
// again and again on one directory (design files, a few card files, one of
// them damaged, and a file that is none of the program's), driven by random
// keys weighted towards what the menus read. As it goes, at every wait for
// keys the directory must be sound and at every frame the terminal must be
// sent printable text and its own codes only, showing exactly the screen;
// each run must end as its faults (a disk that fills up, a printer that
// fails) allow.
//
// A short run is part of the tests. The long run:
//   VIMO_SOAK_KEYS=1000000 build/vimo_tests --gtest_filter='RandomKeySoak.*'
// (VIMO_SOAK_SEED picks another sequence of keys.)
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "console/key_codes.h"
#include "shell/main_loop.h"
#include "testing/card_test_support.h"
#include "testing/design_test_support.h"
#include "testing/program_check.h"
#include "testing/terminal_check.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

int64_t EnvNumber(const char* name, int64_t fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtoll(value, nullptr, 10) : fallback;
}

// Scripts random keys, a few at a time, weighted towards the menus' keys.
class RandomKeys {
 public:
  explicit RandomKeys(uint64_t seed) : random_(seed) {}

  // Scripts one action on `vc`; returns how many keys it typed.
  int64_t Next(VirtualConsole& vc) {
    const size_t before = vc.keys_left();
    int extended = 0;
    const int pick = Below(1000);
    if (pick < 250) {
      vc.Key(static_cast<uint8_t>('1' + Below(7)));  // menus 1-7
    } else if (pick < 268) {
      vc.Key('8');
    } else if (pick < 290) {
      vc.Key(static_cast<uint8_t>(Below(2) ? '0' : '9'));
    } else if (pick < 420) {
      vc.Enter();
    } else if (pick < 490) {
      vc.Escape();
    } else if (pick < 560) {
      constexpr uint8_t kKeys[] = {kScanF1, kScanF2, kScanF3, kScanF4, kScanF5, kScanAltH};
      vc.Extended(kKeys[Below(6)]);
      extended = 1;
    } else if (pick < 720) {
      constexpr char kLetters[] = "jnJNpsfPSFioIOabkx";
      vc.Key(static_cast<uint8_t>(kLetters[Below(sizeof kLetters - 1)]));
    } else if (pick < 760) {
      vc.Line("!!!");
    } else if (pick < 860) {
      vc.Escape().Line(Word());  // leaves an entry loop or answers a prompt
    } else if (pick < 940) {
      vc.Line(Word());
    } else if (pick < 960) {
      vc.Key(8);
    } else if (pick < 975) {
      constexpr uint8_t kArrows[] = {kScanUp, kScanDown, kScanLeft, kScanRight};
      vc.Extended(kArrows[Below(4)]);
      extended = 1;
    } else if (pick < 985) {
      vc.Idle(Below(2) ? 1000 : 61000);  // the clock window's ticks
    } else if (pick < 988) {
      vc.Extended(kScanAltQ);
      extended = 1;
    } else {
      vc.Key(static_cast<uint8_t>(Below(256)));
      extended = vc.keys_left() > before && Below(2);
      if (extended) vc.Key(static_cast<uint8_t>(Below(256)));
    }
    return static_cast<int64_t>(vc.keys_left() - before) - extended;
  }

  int Below(int n) { return static_cast<int>(random_() % static_cast<uint64_t>(n)); }

 private:
  // A typed line: a card file's name, a number, a text, or the end mark.
  std::string Word() {
    constexpr const char* kWords[] = {"kort", "a",  "navne", "rest", "ny",  "!!!",    "Hansen",
                                      "12",   "-5", "40000", "1e3",  "0 9", "",       "æøå",
                                      "P",    "S",  "j",     "n",    "x/y", "../kort"};
    if (Below(4) == 0) {
      std::string text;
      for (int n = Below(40); n > 0; --n) text += static_cast<char>(' ' + Below(95));
      return text;
    }
    return kWords[Below(sizeof kWords / sizeof kWords[0])];
  }

  std::mt19937_64 random_;
};

struct SoakFigures {
  int64_t keys = 0, runs = 0, frames = 0, checks = 0;
  std::map<std::string, int64_t> ends;  // how runs ended
  std::string problem;                  // the first, if any
};

struct StopSoak {};

TEST(RandomKeySoak, WholeProgramStaysSound) {
  const int64_t target = EnvNumber("VIMO_SOAK_KEYS", 100000);
  RandomKeys keys(static_cast<uint64_t>(EnvNumber("VIMO_SOAK_SEED", 13)));
  SoakFigures figures;
  const auto start = std::chrono::steady_clock::now();

  std::map<std::string, std::string> files;
  {
    MemoryDisk start_disk;
    InstallDesignFiles(start_disk);
    files = start_disk.files;
  }
  files["kort.dat"] = CardFileBytes({{"Hansen", "Vej 1", "By", 12}, {"Olsen", "Gade", "Sted", -3}});
  files["a.dat"] = "";
  files["navne.dat"] =
      CardFileBytes({{"Zebra", "x", "y", 1}, {"Abe", "x", "z", 2}}, kRemnantPadding);
  files["rest.dat"] = CardBytes({"Hel", "a", "b", 5}) + "tail of a card";  // damaged
  files["notes.txt"] = "none of the program's";

  while (figures.keys < target && figures.problem.empty()) {
    VirtualConsole vc;
    vc.disk.files = files;
    RunFaults faults;
    if (keys.Below(8) == 0) {
      faults.disk_budget = true;
      vc.disk.write_budget = keys.Below(3000);
    }
    if (keys.Below(8) == 0) {
      faults.printer_fails = true;
      vc.printer.writes_to_fail = keys.Below(3);
      vc.printer.byte_budget = keys.Below(5000);
    }
    const DirectoryGuard guard(vc.disk);
    const TerminalCodes codes = AnsiTestCodes(16);
    TerminalRenderer renderer(codes);
    CheckingTerminal terminal(codes);
    auto fail = [&](const std::string& what) {
      figures.problem = what + " (run " + std::to_string(figures.runs + 1) + ", after " +
                        std::to_string(figures.keys) + " keys)";
      throw StopSoak{};
    };
    vc.before_key_wait = [&] {
      ++figures.checks;
      if (std::string problem = guard.Problems(vc.disk); !problem.empty()) fail(problem);
      while (vc.keys_left() == 0 && figures.keys < target) figures.keys += keys.Next(vc);
    };
    vc.on_present = [&](const ScreenModel& screen) {
      ++figures.frames;
      std::string out, error;
      renderer.Render(screen, out);
      if (!terminal.Feed(out, &error) || !terminal.Shows(screen, &error)) fail(error);
    };
    RunResult result;
    try {
      result = vc.Run(RunProgram);
    } catch (const StopSoak&) {
      break;
    }
    ++figures.runs;
    if (std::string problem = EndProblems(result, faults); !problem.empty()) {
      figures.problem = problem;
      break;
    }
    if (std::string problem = guard.ProblemsAfterRun(vc.disk); !problem.empty()) {
      figures.problem = problem;
      break;
    }
    if (result.script_exhausted) break;  // the keys are used up
    ++figures.ends[result.ended ? std::to_string(result.exit_code) : "menu 8"];
    files = vc.disk.files;
  }

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::string ends;
  for (const auto& [how, count] : figures.ends) ends += " " + how + ": " + std::to_string(count);
  std::printf(
      "soak: %lld keys, %lld runs, %lld frames checked, %lld directory checks, %.1f s; ends:%s\n",
      static_cast<long long>(figures.keys), static_cast<long long>(figures.runs),
      static_cast<long long>(figures.frames), static_cast<long long>(figures.checks), seconds,
      ends.c_str());
  EXPECT_EQ(figures.problem, "");
  EXPECT_GE(figures.keys, target);
}

}  // namespace
}  // namespace vimo
