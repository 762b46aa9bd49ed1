// Fuzzes the whole program on the virtual console: card files and design
// files of any bytes, any keys, a printer that fails and a disk that fills
// up. Whatever happens, the run ends only as its faults allow, the
// directory stays sound (no name outside it, no other file touched, card
// and design files whole records unless they were damaged before), and
// the last screen reaches the terminal without a stray control byte.
//
// Input: a flags byte; a disk budget, a file-size limit and printer faults
// when the flags ask for them; for each design file a mode (missing, sound,
// or the bytes that follow); up to four card files (a name and bytes); then
// the keys. Key bytes from 0xE0 are whole keys and lines the menus use (see
// ScriptKey); the others are typed as they are, 0 starting an extended key.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/key_codes.h"
#include "fuzz/standalone_main.h"
#include "os/cp865.h"
#include "shell/main_loop.h"
#include "testing/design_test_support.h"
#include "testing/program_check.h"
#include "testing/virtual_console.h"

namespace {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int Word() { return Byte() | (Byte() << 8); }
  std::string Bytes(size_t n) {
    n = std::min(n, size_ - std::min(at_, size_));
    std::string s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void Fail(const std::string& what) {
  std::fprintf(stderr, "program: %s\n", what.c_str());
  std::abort();
}

constexpr const char* kCardNames[] = {"kort.dat", "a.dat", "k.dat"};

void ScriptKey(vimo::VirtualConsole& vc, uint8_t b) {
  switch (b) {
    case 0xE0: vc.Enter(); break;
    case 0xE1: vc.Escape(); break;
    case 0xE2: vc.Extended(vimo::kScanF1); break;
    case 0xE3: vc.Extended(vimo::kScanF2); break;
    case 0xE4: vc.Extended(vimo::kScanF3); break;
    case 0xE5: vc.Extended(vimo::kScanF4); break;
    case 0xE6: vc.Extended(vimo::kScanF5); break;
    case 0xE7: vc.Extended(vimo::kScanAltH); break;
    case 0xE8: vc.Extended(vimo::kScanAltQ); break;
    case 0xE9: vc.Line("!!!"); break;
    case 0xEA: vc.Escape().Line("kort"); break;
    case 0xEB: vc.Line("kort"); break;
    case 0xEC: vc.Line("a"); break;
    case 0xED: vc.Line("j"); break;
    case 0xEE: vc.Line("n"); break;
    case 0xEF: vc.Idle(1000); break;
    case 0xF0: vc.Idle(61000); break;
    case 0xF1: vc.Extended(vimo::kScanUp); break;
    case 0xF2: vc.Extended(vimo::kScanDown); break;
    case 0xF3: vc.Line("12"); break;
    case 0xF4: vc.Line("-32768"); break;
    case 0xF5: vc.Line("40000"); break;
    case 0xF6: vc.Line("1e3 7"); break;
    case 0xF7: vc.Line("p"); break;
    case 0xF8: vc.Line("s"); break;
    default: vc.Key(b); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  vimo::VirtualConsole vc;
  vimo::RunFaults faults;
  const uint8_t flags = in.Byte();
  if (flags & 1) {
    faults.disk_budget = true;
    vc.disk.write_budget = in.Word() % 4096;
  }
  if (flags & 4) {
    faults.disk_budget = true;  // a file-size limit fails writes as a full disk does
    vc.disk.size_limit = in.Word() % 8192;
  }
  if (flags & 2) {
    faults.printer_fails = true;
    vc.printer.writes_to_fail = in.Byte() % 4;
    vc.printer.byte_budget = in.Word() % 2048;
  }

  const vimo::TestDesign design;
  const std::string sound[] = {vimo::RecordBytes(vimo::MainMenuRecord(design)),
                               vimo::RecordBytes(vimo::LabelRecord(design)),
                               vimo::RecordBytes(vimo::ColourRecord(1, 14))};
  for (int k = 0; k < 3; ++k) {
    const std::string name = "design.00" + std::to_string(k + 1);
    switch (in.Byte() % 4) {
      case 0: break;  // missing: the first-run flow designs it
      case 3: {
        const std::string bytes = in.Bytes(in.Word() % 1024);
        vc.disk.files[name] = bytes;
        if (bytes.size() % vimo::kDesignRecordSize != 0) faults.damaged_design = true;
        break;
      }
      default: vc.disk.files[name] = sound[k]; break;
    }
  }
  for (int n = in.Byte() % 5; n > 0; --n) {
    const uint8_t which = in.Byte();
    std::string name = kCardNames[which % 3];
    if (which >= 0xF0) name = vimo::FileNameToCp865(in.Bytes(in.Byte() % 12)) + ".dat";
    if (vimo::IsPlainFileName(name)) vc.disk.files[name] = in.Bytes(in.Word() % 4096);
    if (which & 0x08) vc.disk.read_only.insert(name);
  }
  // Files that are none of the program's.
  vc.disk.files["notes.txt"] = "not the program's";
  vc.disk.files["design.004"] = std::string(256, 'x');
  vc.disk.files["kort.dat.bak"] = std::string(95, 'y');

  while (!in.empty()) ScriptKey(vc, in.Byte());
  const vimo::DirectoryGuard guard(vc.disk);
  const vimo::RunResult result = vc.Run(vimo::RunProgram);

  if (std::string problem = vimo::EndProblems(result, faults); !problem.empty()) Fail(problem);
  if (std::string problem = guard.ProblemsAfterRun(vc.disk); !problem.empty()) Fail(problem);
  if (std::string problem = vimo::ScreenProblems(vc.screen()); !problem.empty()) Fail(problem);
  return 0;
}
