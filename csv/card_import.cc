#include <memory>
#include <new>
#include <string>
#include <vector>

#include "csv/card_commands.h"
#include "os/cp865.h"
#include "os/run_error.h"
#include "records/import_rollback.h"
#include "records/record_append.h"

namespace vimo {
namespace {

// "1 række", "2 rækker".
std::string RowCount(uint64_t n) { return std::to_string(n) + (n == 1 ? " række" : " rækker"); }

std::string Meaning(DiskError error) { return std::string(RunErrorMeaning(error.code())); }

constexpr std::string_view kGone =
    "kortfilen er slettet eller erstattet under importen, intet tilføjet";

// What has the rollback record's name, when it is no file.
std::string_view EntryWord(EntryKind entry) {
  switch (entry) {
    case EntryKind::kDirectory: return "en mappe";
    case EntryKind::kLink: return "et symbolsk link";
    case EntryKind::kPipe: return "et navngivet rør";
    default: return "ikke en almindelig fil";
  }
}

// Why the rollback record keeps the import from writing, in one line.
std::string TroubleLine(const RollbackTrouble& trouble) {
  const std::string record = SpeltNameToUtf8(trouble.record);
  switch (trouble.kind) {
    case RollbackTrouble::Kind::kNotAFile:
      if (trouble.entry == EntryKind::kRegular)  // made meanwhile by another
        return record + " findes allerede, intet tilføjet";
      return record + " er " + std::string(EntryWord(trouble.entry)) +
             " og ikke importens fil til tilbagerulning; flyt den væk, intet tilføjet";
    case RollbackTrouble::Kind::kCannotRemove:
      return "kan ikke rydde op efter en afbrudt import (" + record + "): " +
             (trouble.error == kFileAccessDenied ? std::string("mappen er skrivebeskyttet")
                                                 : Meaning(trouble.error)) +
             ", intet tilføjet";
    default: return Meaning(trouble.error) + ", intet tilføjet";
  }
}

class Import {
 public:
  Import(const CardFileCommand& command, const ImportOptions& options)
      : command_(command), options_(options) {}
  // Serves the early returns and exceptions; Run clears locked_ after its own unlock, so the lock
  // is not released twice.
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
  // Whether the card file's name still leads to the file; else puts it
  // back and says so.
  bool StillNamed();

  const CardFileCommand& command_;
  const ImportOptions& options_;
  std::unique_ptr<DiskFile> file_;
  bool created_ = false;
  bool locked_ = false;
  bool recorded_ = false;  // the rollback record stands
  std::string record_;     // its bytes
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
  if (const DiskError error = file_->Refresh()) {
    Say(Meaning(error) + ", intet tilføjet");
    return false;
  }
  RollbackTrouble trouble;
  if (RollBackInterruptedImport(disk, command_.name, *file_, &trouble)) {
    Say(TroubleLine(trouble));
    return false;
  }
  uint64_t size = 0;
  if (const DiskError error = file_->Size(&size)) {
    Say(Meaning(error) + ", intet tilføjet");
    return false;
  }
  start_ = size - size % kCardSize;
  return true;
}

bool Import::Append(bool sync) {
  if (!recorded_) {
    // Made for the first batch's cards: the record applies only to a file
    // that holds them after `start_`.
    RollbackTrouble trouble;
    const std::string_view first(reinterpret_cast<const char*>(batch_.data()),
                                 batch_.size() * kCardSize);
    if (MakeRollbackRecord(*command_.disk, *file_, start_, first, &record_, kCardSize, &trouble)) {
      RollBack(trouble.kind == RollbackTrouble::Kind::kNotAFile
                   ? TroubleLine(trouble)
                   : SpeltNameToUtf8(trouble.record) + " kan ikke skrives (" +
                         Meaning(trouble.error) + "), intet tilføjet");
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
  // A file that lost its name is cut back where it now is: a file of the
  // name is another's and stays.
  if (created_ && file_->StillNamed()) {
    error = disk.RemoveExactly(file_->SpeltName());
    if (!error && !recorded_) error = disk.SyncDirectory();
  } else if (recorded_ || created_) {
    error = file_->Truncate(start_);
    if (!error) error = file_->Sync();
  }
  if (!error && recorded_) error = RemoveOwnRollbackRecord(disk, *file_, record_);
  if (error) {
    Say(Meaning(error) + " da importen skulle rulles tilbage; det sker, næste gang filen åbnes");
  } else {
    recorded_ = false;
  }
  Say(why);
  return 1;
}

bool Import::StillNamed() {
  if (file_->StillNamed()) return true;
  RollBack(kGone);
  return false;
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
    // Removed or replaced while it ran, the file is no one's to see: its
    // cards do not count as added.
    if ((recorded_ || !batch_.empty()) && (!StillNamed() || !Append(/*sync=*/true))) return 1;
    if (command_.stop_requested()) return RollBack("import afbrudt, intet tilføjet");
  } catch (const std::bad_alloc&) {
    batch_ = {};
    return RollBack("ikke nok hukommelse, intet tilføjet");
  }
  // Every card is synced: the import is done once its record is gone.
  if (!StillNamed()) return 1;
  DiskError error;
  if (recorded_) {
    error = RemoveOwnRollbackRecord(*command_.disk, *file_, record_);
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
