// The commands that read a whole card file, on files of 1,000 to 10,000,000
// cards, each timed side by side with a standard tool doing comparable work
// on the same data in the same run:
//
//   SortedView     menu 6, Enter to the first page, against
//                  `LC_ALL=C sort -s` on the names as text lines, and
//                  against `cat file > /dev/null` (the file read once);
//   ScreenListing  menu 3 S, Enter to the first page, against `cat`;
//   FindLastCard   menu 4 on the name of the last card, Enter to the
//                  question, against `cat`;
//   Extraction     menu 7 1 on a town no card holds, Enter to the end of the
//                  listing, against `cat`.
//
// Each command runs in the program's own routines on the real directory,
// with a virtual console that has no key for the command's first wait: the
// command runs up to that wait and ends there. The counters give medians of
// five runs: the command's and the tools' times and their ratio; the peak
// resident memory the command added, in MB and as a share of the file; and
// the memory it left behind once the main menu had its turn, as a ratio to
// what the program held before. The files go to a temporary directory
// (under $VIMO_BENCH_DIR, else /tmp), which is removed at the end.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "cards/card_file.h"
#include "console/platform.h"
#include "edit/find_update.h"
#include "listing/screen_listing.h"
#include "os/cp865.h"
#include "os/memory.h"
#include "os/posix_disk.h"
#include "query/extract.h"
#include "query/sorted_view.h"
#include "records/card_record.h"
#include "records/design_record.h"
#include "state/program_state.h"
#include "testing/virtual_console.h"

extern char** environ;

namespace vimo {
namespace {

constexpr int kRuns = 5;
constexpr char kLastName[] = "Zacharias Østergaard-Zeuthen";

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A kB figure of /proc/self/status: "VmRSS" now, "VmHWM" the peak.
double StatusMb(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field) && line[std::strlen(field)] == ':')
      return std::stod(line.substr(std::strlen(field) + 1)) / 1024;
  }
  return -1;
}

// The load average of the last minute, as uptime shows it.
double LoadAverage() {
  std::ifstream loadavg("/proc/loadavg");
  double load = -1;
  loadavg >> load;
  return load;
}

// Makes the peak resident memory start again from what is resident now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Danish-looking names, often sharing their first 8 to 16 bytes, with
// duplicates, in code page 865 and never holding a line end.
class NameMaker {
 public:
  std::string Next() {
    static const char* const surnames[] = {
        "Jensen",   "Nielsen",   "Hansen",    "Pedersen", "Andersen",   "Larsen",    "Christensen",
        "Sørensen", "Rasmussen", "Jørgensen", "Madsen",   "Kristensen", "Olsen",     "Thomsen",
        "Møller",   "Poulsen",   "Johansen",  "Knudsen",  "Mortensen",  "Østergaard"};
    static const char* const first[] = {"Anne", "Kirsten", "Mette", "Hanne", "Peter", "Jens",
                                        "Lars", "Søren",   "Niels", "Åse",   "Ærø",   "Bo",
                                        "Ida",  "Emil",    "Frida", "Carl",  "Ulla",  "Birthe"};
    std::string name = surnames[random_() % std::size(surnames)];
    name += ", ";
    name += first[random_() % std::size(first)];
    if (random_() % 4 != 0) name += " " + std::to_string(random_() % 5000);
    return Utf8ToCp865(name).substr(0, 30);
  }

 private:
  std::mt19937 random_{865};
};

// kort.dat of `cards` cards (the last named kLastName), names.txt with the
// names as lines, and the field labels, in a directory of their own.
struct Files {
  std::filesystem::path dir;
  uint64_t bytes = 0;

  explicit Files(int64_t cards) {
    // VIMO_BENCH_DIR: the directory to make them in (a network mount, say).
    const char* parent = std::getenv("VIMO_BENCH_DIR");
    std::string pattern =
        std::string(parent && *parent ? parent : "/tmp") + "/vimo-query-bench-XXXXXX";
    dir = mkdtemp(pattern.data());
    std::ofstream card_file(dir / "kort.dat", std::ios::binary);
    std::ofstream names(dir / "names.txt", std::ios::binary);
    NameMaker maker;
    std::string card_chunk, name_chunk;
    for (int64_t i = 0; i < cards; ++i) {
      CardRecord card;
      std::memset(&card, 0, sizeof card);
      const std::string name = i + 1 == cards ? Utf8ToCp865(kLastName) : maker.Next();
      card.Name = name;
      card.Field2 = "Vestergade " + std::to_string(i % 200);
      card.Field3 = Utf8ToCp865(i % 3 == 0 ? "Odense" : "Århus");
      card.Number = static_cast<int16_t>(i % 9000);
      card_chunk.append(reinterpret_cast<const char*>(&card), sizeof card);
      (name_chunk += name) += '\n';
      if (card_chunk.size() > (8 << 20) || i + 1 == cards) {
        card_file << card_chunk;
        names << name_chunk;
        card_chunk.clear();
        name_chunk.clear();
      }
    }
    bytes = static_cast<uint64_t>(cards) * kCardSize;
    DesignRecord labels{};
    labels.NameLabel = "Navn";
    labels.Field2Label = "Adresse";
    labels.Field3Label = "By";
    labels.NumberLabel = "Tlf";
    std::ofstream(dir / "design.002", std::ios::binary)
        .write(reinterpret_cast<const char*>(&labels), sizeof labels);
  }
  ~Files() { std::filesystem::remove_all(dir); }
  std::string Path(const char* name) const { return (dir / name).string(); }
};

// One set of files at a time: a benchmark of another size removes the last.
std::unique_ptr<Files>& CurrentFiles() {
  static std::unique_ptr<Files> files;
  return files;
}
Files& FilesFor(int64_t cards) {
  static int64_t made = -1;
  std::unique_ptr<Files>& files = CurrentFiles();
  if (!files || made != cards) {
    files.reset();
    files = std::make_unique<Files>(cards);
    made = cards;
  }
  return *files;
}

// Runs the command with LC_ALL=C, its standard output going to `output`;
// returns the wall time, or -1 on failure.
double TimeCommand(const std::vector<std::string>& argv, const std::string& output = "/dev/null") {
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

// One run of a command: its time to the first wait, the peak memory it
// added and the memory left once the main menu had its turn, in MB.
struct CommandRun {
  double seconds = -1;
  double peak_mb = 0;
  double before_mb = 0;
  double after_mb = 0;
};

// Runs `routine` on kort.dat of the current directory, open at its first
// card, after `keys` scripted on the console; the routine stops at the
// first key it reads beyond those.
CommandRun RunCommand(const std::function<void(VirtualConsole&)>& keys,
                      const std::function<void()>& routine) {
  CommandRun run;
  VirtualConsole console;
  PosixDisk disk;
  InstallPlatform(console, disk, console.printer);
  State.SoundSwitch = 'n';
  keys(console);
  // The time stops where the user sees the screen: at the first wait for a
  // key after the scripted ones, not once the command has given its memory
  // back as the run is cut off there.
  std::chrono::steady_clock::time_point waited{};
  console.Then([&] { waited = std::chrono::steady_clock::now(); });
  run.before_mb = StatusMb("VmRSS");
  ResetPeak();
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = console.Run([&] {
    State.CardFile.Bind(ProgramDirectory(), "kort.dat");
    if (State.CardFile.OpenRecordFile(kCardSize)) throw std::runtime_error("kort.dat");
    routine();
  });
  run.seconds = Seconds(waited - start);
  if (waited == std::chrono::steady_clock::time_point{}) run.seconds = -1;
  run.peak_mb = StatusMb("VmHWM") - run.before_mb;
  if (r.ended || !r.script_exhausted) run.seconds = -1;
  // What the main menu does at its next turn, after the frame closed the file.
  if (State.CardFile.IsOpen()) State.CardFile.CloseRecordFile();
  ClearCardBuffer();
  run.after_mb = StatusMb("VmRSS");
  return run;
}

using Tools = std::map<std::string, std::vector<std::string>>;

// Five runs of the command and of each tool, taking turns; the medians go
// to the counters.
void SideBySide(benchmark::State& state, const Tools& tools,
                const std::function<void(VirtualConsole&)>& keys,
                const std::function<void()>& routine) {
  const int64_t cards = state.range(0);
  const Files& files = FilesFor(cards);
  std::filesystem::current_path(files.dir);
  std::vector<double> times, peaks, after_ratios;
  std::map<std::string, std::vector<double>> tool_times;
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) {
      for (const auto& [name, argv] : tools) {
        const double seconds = TimeCommand(argv);
        if (seconds < 0) {
          state.SkipWithError(("the tool failed: " + name).c_str());
          return;
        }
        tool_times[name].push_back(seconds);
      }
      const CommandRun run = RunCommand(keys, routine);
      if (run.seconds < 0) {
        state.SkipWithError("the command did not stop at its first wait");
        return;
      }
      times.push_back(run.seconds);
      peaks.push_back(run.peak_mb);
      after_ratios.push_back(run.after_mb / run.before_mb);
    }
    state.SetIterationTime(Median(times));
  }
  const double vimo = Median(times);
  state.counters["vimo_ms"] = vimo * 1000;
  for (const auto& [name, seconds] : tool_times) {
    state.counters[name + "_ms"] = Median(seconds) * 1000;
    state.counters["ratio_" + name] = vimo / Median(seconds);
  }
  const double peak = Median(peaks);
  state.counters["peak_MB"] = peak;
  state.counters["peak_per_file"] = peak / (static_cast<double>(files.bytes) / (1 << 20));
  state.counters["after_per_before"] = Median(after_ratios);
  state.counters["load"] = LoadAverage();
}

Tools Cat(const Files& files) { return {{"cat", {"cat", files.Path("kort.dat")}}}; }

void SortedViewFirstPage(benchmark::State& state) {
  const Files& files = FilesFor(state.range(0));
  // The order is sort's, checked once on files that are not too large.
  if (state.range(0) <= 1'000'000) {
    const std::string sorted = files.Path("sorted.txt");
    if (TimeCommand({"sort", "-s", files.Path("names.txt")}, sorted) < 0) {
      state.SkipWithError("sort failed");
      return;
    }
    std::ifstream in(sorted, std::ios::binary);
    const std::string expected(std::istreambuf_iterator<char>(in), {});
    std::filesystem::current_path(files.dir);
    std::string lines;
    RunCommand([](VirtualConsole&) {},
               [&] {
                 const SortedNames names = LoadSortedNames(State.CardFile);
                 for (size_t k = 0; k < names.size(); ++k) (lines += names.Name(k)) += '\n';
               });
    if (lines != expected) {
      state.SkipWithError("the order differs from sort's");
      return;
    }
  }
  Tools tools = Cat(files);
  tools["sort"] = {"sort", "-s", files.Path("names.txt")};
  SideBySide(
      state, tools, [](VirtualConsole&) {}, SortedView);
}

// The sorted view's steps, each timed alone, in `state.range(1)` parts (0:
// as many as the view itself takes): the start (the room and the threads),
// the pass that counts the names, the plan and the pass that places them,
// the sort of the runs the first page shows ("first"), the sort of the rest
// (which the view does as its pages come), and the first page. Medians of
// five runs.
void SortedViewPhases(benchmark::State& state) {
  const Files& files = FilesFor(state.range(0));
  std::filesystem::current_path(files.dir);
  const auto parts = static_cast<size_t>(state.range(1));
  std::map<std::string, std::vector<double>> phases;
  size_t parts_taken = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) {
      std::vector<std::pair<const char*, std::chrono::steady_clock::time_point>> marks;
      const auto mark = [&](const char* phase) {
        marks.emplace_back(phase, std::chrono::steady_clock::now());
      };
      const CommandRun run = RunCommand([](VirtualConsole&) {},
                                        [&] {
                                          mark("");
                                          NameLoad load(State.CardFile, parts);
                                          parts_taken = load.names().parts();
                                          mark("start");
                                          load.CountNames();
                                          mark("count");
                                          load.PlaceNames();
                                          mark("place");
                                          load.SortThrough(8);
                                          mark("first");
                                          load.SortNames();
                                          mark("rest");
                                          ShowSortedNames(load.names());
                                        });
      if (run.seconds < 0) {
        state.SkipWithError("the command did not stop at its first wait");
        return;
      }
      for (size_t m = 1; m < marks.size(); ++m)
        phases[marks[m].first].push_back(Seconds(marks[m].second - marks[m - 1].second));
      phases["all"].push_back(run.seconds);
    }
    state.SetIterationTime(Median(phases["all"]));
  }
  for (const auto& [name, seconds] : phases) state.counters[name + "_ms"] = Median(seconds) * 1000;
  state.counters["parts"] = static_cast<double>(parts_taken);
  state.counters["load"] = LoadAverage();
}

void ScreenListingFirstPage(benchmark::State& state) {
  SideBySide(
      state, Cat(FilesFor(state.range(0))), [](VirtualConsole&) {}, ListToScreen);
}

void FindLastCard(benchmark::State& state) {
  SideBySide(
      state, Cat(FilesFor(state.range(0))),
      [](VirtualConsole& console) { console.Line(kLastName); }, FindAndUpdate);
}

void ExtractionNoMatch(benchmark::State& state) {
  SideBySide(
      state, Cat(FilesFor(state.range(0))), [](VirtualConsole&) {},
      [] {
        CountedString<30> search{};
        search = "Esbjerg";
        ExtractByField3(search);
      });
}

// Every command on one size before the next size, so each file is made once.
void Sizes(benchmark::internal::Benchmark* b) {
  b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
}

void RegisterAll() {
  for (const int64_t cards : {1'000, 100'000, 1'000'000, 10'000'000}) {
    Sizes(benchmark::RegisterBenchmark("SortedViewFirstPage", SortedViewFirstPage)->Arg(cards));
    Sizes(benchmark::RegisterBenchmark("SortedViewPhases", SortedViewPhases)
              ->Args({cards, 1})
              ->Args({cards, 0}));
    Sizes(
        benchmark::RegisterBenchmark("ScreenListingFirstPage", ScreenListingFirstPage)->Arg(cards));
    Sizes(benchmark::RegisterBenchmark("FindLastCard", FindLastCard)->Arg(cards));
    Sizes(benchmark::RegisterBenchmark("ExtractionNoMatch", ExtractionNoMatch)->Arg(cards));
  }
}

}  // namespace
}  // namespace vimo

int main(int argc, char** argv) {
  // VIMO_BENCH_PAGES=large or small: the program's large blocks ask for
  // those pages instead of leaving the size to the system.
  if (const char* pages = std::getenv("VIMO_BENCH_PAGES")) {
    if (std::strcmp(pages, "large") == 0) vimo::SetPageAdvice(vimo::PageAdvice::kLarge);
    if (std::strcmp(pages, "small") == 0) vimo::SetPageAdvice(vimo::PageAdvice::kSmall);
  }
  vimo::RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::current_path("/");
  vimo::CurrentFiles().reset();  // removes the last files
  return 0;
}
