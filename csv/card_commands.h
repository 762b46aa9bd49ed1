// vimo-csv's two commands over a directory: cards from CSV appended to a
// card file, whole or not at all, and a card file written as CSV.
#ifndef VIMO_CSV_CARD_COMMANDS_H_
#define VIMO_CSV_CARD_COMMANDS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "csv/card_csv.h"
#include "os/byte_stream.h"
#include "os/disk.h"
#include "os/lock_wait.h"

namespace vimo {

// Each line the command has to say, without the "vimo-csv: " before it.
using SayLine = std::function<void(std::string_view line)>;

struct CardFileCommand {
  Disk* disk = nullptr;
  std::string name;   // the card file's name on `disk`
  std::string shown;  // its name as the user gave it, for the messages
  CardLabels labels;  // for the header and the messages
  // How long to wait for a lock another program holds.
  int64_t wait_ms = 10000;
  WaitClock* clock = &SystemWaitClock();
  // Whether a stop was asked for (StopRequested, in the program).
  std::function<bool()> stop_requested = [] { return false; };
  SayLine say;
};

struct ImportOptions {
  CardCsvFormat format;
  bool skip_bad = false;
  size_t batch_cards = (4 << 20) / kCardSize;  // cards appended a write: 4 MiB
};

// Appends the cards of the CSV `input` to the card file, creating it when
// there is none. It takes the whole-file write lock before it reads the
// input, and holds it to the end. Every card is appended, and synced, or
// none: a bad row (without `skip_bad`), a stop, a failure or a lack of
// memory leave the file as it was, and a file the import created is
// removed again; so is a file that lost its name while the import ran
// (removed, or another put in its place), whose cards no one would find.
// Between the first appended byte and the end, the card file's rollback
// record (records/import_rollback.h) stands beside it, so that an import
// that is killed is rolled back by the next program that opens the file.
// Returns the exit code: 0 done, 1 not.
int ImportCards(const CardFileCommand& command, const ImportOptions& options, ByteInput& input);

// Writes the cards of the card file as CSV, after a header of the labels;
// with `excel`, in the form a spreadsheet of a Danish locale opens as it is
// (a byte-order mark, semicolons), else with commas. Rows end in CR LF.
// Returns the exit code: 0 done, 1 not.
int ExportCards(const CardFileCommand& command, bool excel, ByteOutput& output);

}  // namespace vimo

#endif  // VIMO_CSV_CARD_COMMANDS_H_
