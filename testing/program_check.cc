/*
 * Judges a run from three sides: the files it leaves, the way it ends and the screen it shows. A
 * DirectoryGuard must be built from the disk before the run, because its constructor takes the
 * snapshot that Problems compares a later disk with. The file checks rest on the name alone,
 * folded to upper case, to decide what belongs to the program. Each check returns the first
 * problem it meets as text, or an empty string.
 */
#include "testing/program_check.h"

#include "os/disk.h"
#include "os/name_case.h"
#include "records/card_record.h"
#include "records/design_record.h"
#include "testing/terminal_check.h"

namespace vimo {
namespace {

// Names of either case: the program takes "KUNDER.DAT" for "kunder.dat".
bool IsCardFile(const std::string& name) { return FoldNameCase(name).ends_with(".DAT"); }

bool IsDesignFile(const std::string& name) {
  const std::string folded = FoldNameCase(name);
  return folded == "DESIGN.001" || folded == "DESIGN.002" || folded == "DESIGN.003";
}

// A file whose length is not a whole number of its records.
bool IsDamaged(const std::string& name, const std::string& bytes) {
  // An empty file passes, since 0 leaves no remainder.
  if (IsCardFile(name)) return bytes.size() % kCardSize != 0;
  if (IsDesignFile(name)) return bytes.size() % kDesignRecordSize != 0;
  return false;
}

// An editor's draft: ".design.001.tmp" and a suffix of its own.
bool IsDraft(const std::string& name) {
  const std::string folded = FoldNameCase(name);
  // ".DESIGN.00" fills indexes 0 to 9 and the last digit stands at 10, so the first ".TMP" has to
  // begin at 11. What follows it is left open for the suffix.
  return folded.starts_with(".DESIGN.00") && folded.find(".TMP") == 11;
}

}  // namespace

bool IsProgramFile(const std::string& name) {
  return IsCardFile(name) || IsDesignFile(name) || IsDraft(name);
}

DirectoryGuard::DirectoryGuard(const MemoryDisk& disk) {
  for (const auto& [name, bytes] : disk.files) {
    // No file enters both members: IsDamaged is false for a name that is not the program's. Of a
    // damaged file only the name is kept, so a run may change its bytes.
    if (!IsProgramFile(name)) others_[name] = bytes;
    if (IsDamaged(name, bytes)) damaged_.insert(name);
  }
}

std::string DirectoryGuard::Problems(const MemoryDisk& disk) const {
  for (const auto& [name, bytes] : disk.files) {
    if (!IsPlainFileName(name)) return "a file outside the directory: '" + name + "'";
    if (IsDamaged(name, bytes) && !damaged_.count(name))
      return "'" + name + "' is " + std::to_string(bytes.size()) +
             " bytes, not a whole number of records";
  }
  // This pass starts from the snapshot, because a file that is gone does not turn up in the loop
  // over the disk.
  for (const auto& [name, bytes] : others_) {
    const auto it = disk.files.find(name);
    if (it == disk.files.end()) return "'" + name + "', none of the program's files, is gone";
    if (it->second != bytes) return "'" + name + "', none of the program's files, was changed";
  }
  return {};
}

std::string DirectoryGuard::ProblemsAfterRun(const MemoryDisk& disk) const {
  // Problems alone lets a draft pass, as one may rightly exist during a run.
  for (const auto& [name, bytes] : disk.files)
    if (IsDraft(name)) return "the editor's temporary file '" + name + "' was left behind";
  return Problems(disk);
}

std::string EndProblems(const RunResult& result, const RunFaults& faults) {
  // A run stopped by the end of its script is treated like exit code 0, whatever its code says.
  if (!result.ended || result.exit_code == 0) {
    if (!result.report.empty()) return "a report without a run-time error: " + result.report;
    return {};
  }
  const int code = result.exit_code;
  // Each code needs its own fault: 101 with only printer_fails set is refused.
  const bool allowed = (code == 101 && faults.disk_budget) ||
                       (code == 160 && faults.printer_fails) ||
                       (code == 100 && faults.damaged_design);
  if (!allowed) return "ended with " + std::to_string(code) + ": " + result.report;
  const std::string start = "vimo: køretidsfejl " + std::to_string(code) + " (";
  if (!result.report.starts_with(start) || result.report.find('\n') != std::string::npos)
    return "report not one line for " + std::to_string(code) + ": " + result.report;
  return {};
}

std::string ScreenProblems(const ScreenModel& screen) {
  return CheckRender(screen, AnsiTestCodes(16));
}

}  // namespace vimo
