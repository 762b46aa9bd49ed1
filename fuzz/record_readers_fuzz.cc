// Fuzzes the readers of card files and design files on any file bytes:
// every whole card is read as it is and a short tail never, the listings,
// the sorted view and the extractions show any card without a stray byte
// reaching the terminal and write nothing, and a design file ends the run
// (error 100) exactly when it is cut inside a record, after drawing every
// whole record before it.
//
// Input: a flags byte choosing which design files are fuzzed, the card
// file (a length, the bytes), the fuzzed design files (a length, the
// bytes each), then keys for the pages and prompts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cards/card_file.h"
#include "console/console.h"
#include "design/colours.h"
#include "design/labels.h"
#include "design/main_menu_texts.h"
#include "fuzz/standalone_main.h"
#include "listing/printer_listing.h"
#include "listing/screen_listing.h"
#include "query/extract.h"
#include "query/sorted_view.h"
#include "records/card_record.h"
#include "state/program_state.h"
#include "testing/design_test_support.h"
#include "testing/program_check.h"
#include "testing/virtual_console.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "record readers: %s\n", what.c_str());
  std::abort();
}

void CheckScreen(const vimo::VirtualConsole& vc, const char* after) {
  if (std::string problem = vimo::ScreenProblems(vc.screen()); !problem.empty())
    Fail(std::string(after) + ": " + problem);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t at = 0;
  auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  auto bytes = [&](size_t n) {
    n = std::min(n, size - at);
    std::string s(reinterpret_cast<const char*>(data + at), n);
    at += n;
    return s;
  };
  const uint8_t flags = byte();
  const std::string cards = bytes((byte() | (byte() << 8)) % 8192);

  vimo::VirtualConsole vc;
  vimo::InstallDesignFiles(vc.disk);
  const char* const kDesignNames[] = {"design.001", "design.002", "design.003"};
  for (int k = 0; k < 3; ++k)
    if (flags & (1 << k)) vc.disk.files[kDesignNames[k]] = bytes((byte() | (byte() << 8)) % 1024);
  vc.disk.files["kort.dat"] = cards;
  while (at < size) vc.Key(byte());
  for (int i = 0; i < 600; ++i) vc.Enter();

  // Each design file through its reader, with what it draws.
  struct DesignUse {
    const char* file;
    void (*routine)();
  };
  const DesignUse uses[] = {
      {"design.001", vimo::ShowMainMenu},    {"design.002", [] { vimo::ShowListHeader(); }},
      {"design.002", vimo::ShowEntryLabels}, {"design.002", vimo::ShowExtractChoices},
      {"design.003", vimo::LoadColours},
  };
  for (const DesignUse& use : uses) {
    const bool damaged = vc.disk.Bytes(use.file).size() % vimo::kDesignRecordSize != 0;
    const vimo::RunResult r = vc.Run(use.routine);
    if (r.script_exhausted) Fail("a design reader asked for more keys than there are");
    if (r.ended != damaged || (damaged && r.exit_code != 100))
      Fail(std::string(use.file) +
           (damaged ? " cut short did not end with 100" : " ended the run"));
    vimo::ResetProgramState();
    CheckScreen(vc, use.file);
  }
  // The card readers need the labels: from here on they are sound.
  vimo::InstallDesignFiles(vc.disk);

  auto on_cards = [&](const char* what, void (*routine)()) {
    vimo::ResetProgramState();
    vimo::State.CardFileName = "kort.dat";
    vimo::State.CardFile.Bind(vimo::ProgramDirectory(), "kort.dat");
    if (vimo::State.CardFile.OpenRecordFile(vimo::kCardSize) != 0) Fail("kort.dat does not open");
    const vimo::RunResult r = vc.Run(routine);
    if (r.ended) Fail(std::string(what) + " ended the run: " + r.report);
    CheckScreen(vc, what);
    if (vc.disk.Bytes("kort.dat") != cards) Fail(std::string(what) + " changed the card file");
  };

  // Page by page, seven cards a page so that pages end anywhere.
  static std::vector<vimo::CardRecord> read;
  read.clear();
  on_cards("LoadCardPage", [] {
    while (vimo::LoadCardPage(vimo::State.CardFile, 7))
      read.insert(read.end(), vimo::State.CardBuffer.begin(), vimo::State.CardBuffer.end());
  });
  const size_t whole = cards.size() / vimo::kCardSize;
  if (read.size() != whole) Fail("not every whole card was read");
  for (size_t i = 0; i < whole; ++i)
    if (std::memcmp(&read[i], cards.data() + i * vimo::kCardSize, vimo::kCardSize) != 0)
      Fail("a card read as other bytes");
  const vimo::CardRecord first = whole > 0 ? read[0] : vimo::CardRecord{};

  on_cards("ListToScreen", vimo::ListToScreen);
  on_cards("SortedView", vimo::SortedView);
  static vimo::CardRecord search;
  search = first;
  on_cards("ExtractByField2", [] { vimo::ExtractByField2(search.Field2); });
  on_cards("ExtractByField3", [] { vimo::ExtractByField3(search.Field3); });
  on_cards("ExtractByNumber", [] { vimo::ExtractByNumber(-1e9, 1e9); });
  on_cards("ListToPrinter", vimo::ListToPrinter);
  vimo::ResetProgramState();
  return 0;
}
