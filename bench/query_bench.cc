// The queries on a card file of a million cards, each timed side by side
// with a standard tool doing the comparable work on the same data:
//
//   SortedViewLoadAndSort  the load and sort of menu 6, against
//                          `LC_ALL=C sort -s` on the names as text lines;
//   ExtractionPass         one listing of menu 7 that reads every card and
//                          matches none, against `cat file > /dev/null`.
//
// Each iteration runs the tool and then the program's routine. The reported
// time is the routine's; the counters give both times and their ratio.
// The files are written once into a temporary directory, which is removed
// at the end.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cards/card_record.h"
#include "design/design_record.h"
#include "query/extract.h"
#include "query/sorted_view.h"
#include "shell/platform/cp865.h"
#include "shell/platform/platform.h"
#include "shell/platform/posix_disk.h"
#include "shell/program_state.h"
#include "shell/testing/virtual_console.h"

extern char** environ;

namespace vimo {
namespace {

constexpr int kCards = 1'000'000;

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Danish-looking names, often sharing their first 8 to 16 bytes, with
// duplicates, in code page 865 and never holding a line end.
std::vector<std::string> MakeNames() {
  const char* surnames[] = {"Jensen",  "Nielsen",     "Hansen",   "Pedersen",  "Andersen",
                            "Larsen",  "Christensen", "Sørensen", "Rasmussen", "Jørgensen",
                            "Madsen",  "Kristensen",  "Olsen",    "Thomsen",   "Møller",
                            "Poulsen", "Johansen",    "Knudsen",  "Mortensen", "Østergaard"};
  const char* first[] = {"Anne", "Kirsten", "Mette", "Hanne", "Peter", "Jens",
                         "Lars", "Søren",   "Niels", "Åse",   "Ærø",   "Bo",
                         "Ida",  "Emil",    "Frida", "Carl",  "Ulla",  "Birthe"};
  std::mt19937 random(865);
  std::vector<std::string> names;
  names.reserve(kCards);
  for (int i = 0; i < kCards; ++i) {
    std::string name = surnames[random() % std::size(surnames)];
    name += ", ";
    name += first[random() % std::size(first)];
    if (random() % 4 != 0) name += " " + std::to_string(random() % 5000);
    name = Utf8ToCp865(name).substr(0, 30);
    names.push_back(name);
  }
  return names;
}

struct Files {
  std::filesystem::path dir;
  std::string sorted_names;  // what `sort -s` writes, for the check

  Files() {
    char pattern[] = "/tmp/vimo-query-bench-XXXXXX";
    dir = mkdtemp(pattern);
    const std::vector<std::string> names = MakeNames();
    std::string cards, lines;
    cards.reserve(static_cast<size_t>(kCards) * kCardSize);
    for (size_t i = 0; i < names.size(); ++i) {
      CardRecord card;
      std::memset(&card, 0, sizeof card);
      card.Name = names[i];
      card.Field2 = "Vestergade " + std::to_string(i % 200);
      card.Field3 = i % 3 == 0 ? "Odense" : "Århus";
      card.Number = static_cast<int16_t>(i % 9000);
      cards.append(reinterpret_cast<const char*>(&card), sizeof card);
      lines += names[i];
      lines += '\n';
    }
    std::ofstream(dir / "kort.dat", std::ios::binary) << cards;
    std::ofstream(dir / "names.txt", std::ios::binary) << lines;
    DesignRecord labels{};
    labels.NameLabel = "Navn";
    labels.Field2Label = "Adresse";
    labels.Field3Label = "By";
    labels.NumberLabel = "Tlf";
    std::ofstream(dir / "design.002", std::ios::binary)
        .write(reinterpret_cast<const char*>(&labels), sizeof labels);
  }
  ~Files() { std::filesystem::remove_all(dir); }
};

Files& TheFiles() {
  static Files files;
  return files;
}

// Runs the command with LC_ALL=C, its standard output going to `output`;
// returns the wall time, or -1 on failure.
double TimeCommand(const std::vector<std::string>& argv, const std::string& output) {
  std::vector<std::string> env_text = {"LC_ALL=C"};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "LC_ALL=", 7) != 0) env_text.push_back(*e);
  std::vector<char*> env, args;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  for (std::string& a : argv_copy) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return Seconds(std::chrono::steady_clock::now() - start);
}

// The program's console with the real directory: the temporary one.
// The disk takes its names from the directory it is made in: made there.
struct ProgramOnDisk {
  VirtualConsole console;
  std::unique_ptr<PosixDisk> disk;
  ProgramOnDisk() {
    std::filesystem::current_path(TheFiles().dir);
    disk = std::make_unique<PosixDisk>();
    InstallPlatform(console, *disk, console.printer);
    State.SoundSwitch = 'n';
  }
};

// Times `routine` in the program with kort.dat open at its first card.
double TimeRoutine(ProgramOnDisk& program, const std::function<void()>& routine) {
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = program.console.Run([&] {
    State.CardFile.Bind("kort.dat");
    if (State.CardFile.OpenRecordFile(kCardSize)) throw std::runtime_error("kort.dat");
    routine();
    State.CardFile.CloseRecordFile();
  });
  const double seconds = Seconds(std::chrono::steady_clock::now() - start);
  return r.ended || r.script_exhausted ? -1 : seconds;
}

void SideBySide(benchmark::State& state, const std::vector<std::string>& tool,
                const std::function<void(ProgramOnDisk&)>& before,
                const std::function<void()>& routine,
                const std::function<bool()>& check = nullptr) {
  ProgramOnDisk program;
  double tool_total = 0, routine_total = 0;
  for (auto _ : state) {
    const double tool_seconds = TimeCommand(tool, "/dev/null");
    before(program);
    const double routine_seconds = TimeRoutine(program, routine);
    if (tool_seconds < 0 || routine_seconds < 0) {
      state.SkipWithError("a run failed");
      return;
    }
    if (check && !check()) {
      state.SkipWithError("the result differs from the tool's");
      return;
    }
    state.SetIterationTime(routine_seconds);
    tool_total += tool_seconds;
    routine_total += routine_seconds;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["tool_ms"] = tool_total / n * 1000;
  state.counters["vimo_ms"] = routine_total / n * 1000;
  state.counters["ratio"] = routine_total / tool_total;
}

void SortedViewLoadAndSort(benchmark::State& state) {
  Files& files = TheFiles();
  const std::string names = (files.dir / "names.txt").string();
  const std::string sorted = (files.dir / "sorted.txt").string();
  if (TimeCommand({"sort", "-s", names}, sorted) < 0) {
    state.SkipWithError("sort failed");
    return;
  }
  std::ifstream in(sorted, std::ios::binary);
  files.sorted_names.assign(std::istreambuf_iterator<char>(in), {});
  SortedNames result;
  SideBySide(
      state, {"sort", "-s", names}, [](ProgramOnDisk&) {}, [&] { result = LoadSortedNames(); },
      [&] {
        std::string lines;
        for (size_t k = 0; k < result.size(); ++k) (lines += result.Name(k)) += '\n';
        result = SortedNames();
        return lines == files.sorted_names;
      });
}

void ExtractionPass(benchmark::State& state) {
  const std::string file = (TheFiles().dir / "kort.dat").string();
  SideBySide(
      state, {"cat", file}, [](ProgramOnDisk& program) { program.console.Key(' '); },
      [] {
        CountedString<30> search{};
        search = "Esbjerg";
        ExtractByField3(search);
      });
}

BENCHMARK(SortedViewLoadAndSort)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ExtractionPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace vimo

BENCHMARK_MAIN();
