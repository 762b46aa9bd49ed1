#include <memory>
#include <new>
#include <string>
#include <vector>

#include "csv/card_commands.h"
#include "os/run_error.h"
#include "records/import_rollback.h"
#include "records/record_append.h"

namespace vimo {
namespace {

// "1 række", "2 rækker".
std::string RowCount(uint64_t n) { return std::to_string(n) + (n == 1 ? " række" : " rækker"); }

std::string Meaning(DiskError error) { return std::string(RunErrorMeaning(error.code())); }

class Import {
 public:
  Import(const CardFileCommand& command, const ImportOptions& options)
      : command_(command), options_(options) {}
  ~Import() {
    if (locked_) file_->Unlock(0, 0);
  }

  int Run(ByteInput& input);

 private:
  void Say(std::string_view what) const { command_.say(command_.shown + ": " + std::string(what)); }
  // Opens the card file and takes its lock; false after saying why not.
  bool OpenAndLock();
  // Appends the batch, the rollback record made first; false after putting
  // the file back and saying why.
  bool Append(bool sync);
  // Puts the file back as it was, says `why`, and gives the exit code 1.
  int RollBack(std::string_view why);

  const CardFileCommand& command_;
  const ImportOptions& options_;
  std::unique_ptr<DiskFile> file_;
  bool created_ = false;
  bool locked_ = false;
  bool recorded_ = false;  // the rollback record stands
  uint64_t start_ = 0;     // where the first card goes: the end of the last whole card
  std::vector<CardRecord> batch_;
  uint64_t added_ = 0;
};

bool Import::OpenAndLock() {
  Disk& disk = *command_.disk;
  for (int attempt = 0;; ++attempt) {
    if (const DiskError error = disk.OpenOrCreate(command_.name, &file_, &created_)) {
      Say(Meaning(error));
      return false;
    }
    const TryLockResult lock =
        LockWithin(*file_, 0, 0, /*exclusive=*/true, command_.wait_ms, *command_.clock);
    if (lock == TryLockResult::kBusy) {
      Say(command_.stop_requested() ? "import afbrudt, intet tilføjet"
                                    : "kortfilen er låst af et andet program");
      return false;
    }
    locked_ = lock == TryLockResult::kHeld;
    // Removed or replaced while we waited: the file of the name is the one.
    if (file_->StillNamed() || attempt == 2) break;
    if (locked_) file_->Unlock(0, 0);
    locked_ = false;
  }
  // Said once, before anything is written, where the directory's file
  // system shares no locks between machines.
  if (const std::string problem = disk.SharingProblem(); !problem.empty()) Say(problem);
  // The length as it is now: a network file system's client may still give
  // the one from before another machine's append, and the cards would go
  // over that machine's.
  DiskError error = file_->Refresh();
  if (!error) error = RollBackInterruptedImport(disk, command_.name, *file_);
  uint64_t size = 0;
  if (!error) error = file_->Size(&size);
  if (error) {
    Say(Meaning(error) + ", intet tilføjet");
    return false;
  }
  start_ = size - size % kCardSize;
  return true;
}

bool Import::Append(bool sync) {
  if (!recorded_) {
    if (const DiskError error = MakeRollbackRecord(*command_.disk, command_.name, *file_, start_)) {
      RollBack(RollbackRecordName(*command_.disk, command_.name) + " kan ikke skrives (" +
               Meaning(error) + "), intet tilføjet");
      return false;
    }
    recorded_ = true;
  }
  DiskError error = AppendRecords(*file_, batch_.data(), batch_.size(), kCardSize, sync);
  if (!error && sync && batch_.empty()) error = file_->Sync();
  if (error) {
    RollBack(Meaning(error) + ", intet er skrevet");
    return false;
  }
  added_ += batch_.size();
  batch_.clear();
  return true;
}

int Import::RollBack(std::string_view why) {
  Disk& disk = *command_.disk;
  DiskError error;
  if (created_) {
    error = disk.Remove(command_.name);
    if (!error && !recorded_) error = disk.SyncDirectory();
  } else if (recorded_) {
    error = file_->Truncate(start_);
    if (!error) error = file_->Sync();
  }
  if (!error && recorded_) error = RemoveRollbackRecord(disk, command_.name);
  if (error) {
    Say(Meaning(error) + " da importen skulle rulles tilbage; det sker, næste gang filen åbnes");
  } else {
    recorded_ = false;
  }
  Say(why);
  return 1;
}

int Import::Run(ByteInput& input) {
  if (!OpenAndLock()) return 1;
  uint64_t bad = 0;
  try {
    batch_.reserve(options_.batch_cards);
    CardCsvReader reader(input, command_.labels, options_.format);
    CardRecord card;
    std::string message;
    for (bool reading = true; reading;) {
      switch (reader.Next(card, message)) {
        case CardCsvReader::Status::kCard:
          if (bad > 0 && !options_.skip_bad) break;  // nothing will be written
          batch_.push_back(card);
          if (batch_.size() >= options_.batch_cards) {
            if (!Append(/*sync=*/false)) return 1;
            if (command_.stop_requested()) return RollBack("import afbrudt, intet tilføjet");
          }
          break;
        case CardCsvReader::Status::kBad:
          Say(message);
          ++bad;
          break;
        case CardCsvReader::Status::kTooLong:
          ++bad;
          if (options_.skip_bad) {
            Say(message);
            break;
          }
          Say(message + "; resten er ikke læst");
          reading = false;
          break;
        case CardCsvReader::Status::kEnd: reading = false; break;
        case CardCsvReader::Status::kStopped: return RollBack("import afbrudt, intet tilføjet");
        case CardCsvReader::Status::kFailed:
          command_.say("standardind: " + Meaning(input.failure()));
          return RollBack("intet tilføjet");
      }
    }
    if (reader.header_looks_like_a_card()) {
      Say("række 1 er læst som overskrift, men ender med et tal som et kort; "
          "er den et kort, så brug --no-header");
    }
    if (bad > 0 && !options_.skip_bad) {
      batch_.clear();
      return RollBack(RowCount(bad) + " afvist, intet er skrevet");
    }
    if (command_.stop_requested()) return RollBack("import afbrudt, intet tilføjet");
    if ((recorded_ || !batch_.empty()) && !Append(/*sync=*/true)) return 1;
    if (command_.stop_requested()) return RollBack("import afbrudt, intet tilføjet");
  } catch (const std::bad_alloc&) {
    batch_ = {};
    return RollBack("ikke nok hukommelse, intet tilføjet");
  }
  // Every card is synced: the import is done once its record is gone.
  DiskError error;
  if (recorded_) {
    error = RemoveRollbackRecord(*command_.disk, command_.name);
    if (!error) recorded_ = false;
  } else if (created_) {
    error = command_.disk->SyncDirectory();
  }
  if (error) return RollBack(Meaning(error) + ", intet tilføjet");
  if (locked_) file_->Unlock(0, 0);
  locked_ = false;
  if (const DiskError closed = file_->Close()) {
    Say(Meaning(closed));
    return 1;
  }
  if (bad > 0) Say(std::to_string(added_) + " kort tilføjet, " + RowCount(bad) + " sprunget over");
  return 0;
}

}  // namespace

int ImportCards(const CardFileCommand& command, const ImportOptions& options, ByteInput& input) {
  return Import(command, options).Run(input);
}

}  // namespace vimo
