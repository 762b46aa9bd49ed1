/*
 * Streams the card file to the output as CSV. It opens the file for reading, asks ReadableLength
 * how far the cards may be read, then alternates between reading a block of cards under a shared
 * lock and appending their rows to a text that is written out each time it reaches 1 MiB. A
 * failure midway is told through command.say and ends the export with 1; what was written before
 * it stays written.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "csv/card_commands.h"
#include "os/run_error.h"
#include "records/import_rollback.h"

namespace vimo {
namespace {

constexpr size_t kCardsPerRead = 8192;
constexpr size_t kOutputChunk = 1 << 20;

std::string Meaning(DiskError error) { return std::string(RunErrorMeaning(error.code())); }

}  // namespace

int ExportCards(const CardFileCommand& command, bool excel, ByteOutput& output) {
  const auto say = [&](std::string_view what) {
    command.say(command.shown + ": " + std::string(what));
  };
  std::unique_ptr<DiskFile> file;
  uint64_t readable = 0;
  DiskError error = command.disk->Open(command.name, /*writable=*/false, &file);
  // Of a file an import left half done, the cards before it.
  if (!error) error = ReadableLength(*command.disk, command.name, *file, &readable);
  if (error) {
    say(Meaning(error));
    return 1;
  }
  const CardCsvStyle style = excel ? kSpreadsheetCsv : CardCsvStyle{};
  std::string out;
  // A row is appended before the size is tested, so the extra 4096 bytes leave room for the row
  // that goes past the limit.
  out.reserve(kOutputChunk + 4096);
  if (excel) out = "\xEF\xBB\xBF";
  AppendCsvHeader(command.labels, out, style);

  std::vector<CardRecord> cards(kCardsPerRead);
  char* const buffer = reinterpret_cast<char*>(cards.data());
  uint64_t offset = 0;
  size_t tail = 0;
  while (offset < readable) {
    const size_t wanted =
        static_cast<size_t>(std::min<uint64_t>(kCardsPerRead * kCardSize, readable - offset));
    // Shared, as the program reads: no card half written by another.
    const TryLockResult lock =
        LockWithin(*file, offset, wanted, /*exclusive=*/false, command.wait_ms, *command.clock);
    if (lock == TryLockResult::kBusy) {
      say("kortfilen er låst af et andet program");
      return 1;
    }
    size_t got = 0;
    error = file->ReadAt(offset, buffer, wanted, &got);
    // Unlocked before the error is looked at, so a failed read does not return with the lock held.
    if (lock == TryLockResult::kHeld) file->Unlock(offset, wanted);
    if (error) {
      say(Meaning(error));
      return 1;
    }
    offset += got;
    tail = got % kCardSize;
    for (size_t k = 0; k < got / kCardSize; ++k) {
      AppendCardRow(cards[k], out, style);
      if (out.size() >= kOutputChunk) {
        if (const DiskError written = output.Write(out)) {
          command.say("standardud: " + Meaning(written));
          return 1;
        }
        out.clear();
      }
    }
    // Needed when the file is shorter than `readable`: reads of 0 bytes would otherwise repeat
    // without end.
    if (got < wanted) break;  // the end of the file
  }
  (void)file->Close();  // read only: nothing to lose
  // Writes the remainder; for a file without cards that is the header alone.
  if (const DiskError written = output.Write(out)) {
    command.say("standardud: " + Meaning(written));
    return 1;
  }
  if (tail != 0)
    say("de sidste " + std::to_string(tail) + " byte er ikke et helt kort og er ikke med");
  return 0;
}

}  // namespace vimo
