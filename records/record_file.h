// A file of fixed-size records in the program's directory.
//
// Opening and creating return their failure, for the caller to answer. Every
// other operation that fails ends the run with the run-time error report.
// A written record has reached the file before WriteRecord returns, whole or
// not at all; reads go through a read-ahead buffer of large aligned reads, so
// a file can be read card by card cheaply, and a pass can look at the records
// where they lie in that buffer (PeekRecords) without copying them. A record
// written goes into the read-ahead too, which so stays valid for the records
// after it.
//
// Other programs may work on the same file at the same time. Appending and
// rewriting take an advisory lock for the moment of the write, and the
// read-ahead a shared one for the moment of its read, so no program sees
// half a record that another is writing. A lock that another program holds
// is waited for through the directory's LockWaiter: in the program, while
// the keys are read, so the user may give up the command (Escape) or end
// the run (ALT-Q) meanwhile. An import that a card file's rollback record
// shows half done (records/import_rollback.h) is rolled back before any
// write, and on opening and counting where no other program holds the
// file; else the file is counted as it was before it.
#ifndef VIMO_RECORDS_RECORD_FILE_H_
#define VIMO_RECORDS_RECORD_FILE_H_

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "os/disk.h"
#include "os/lock_wait.h"
#include "os/workers.h"
#include "records/import_rollback.h"

namespace vimo {

// The directory a record file is in, and how its program waits there for
// another program's locks.
struct RecordDirectory {
  Disk* disk = nullptr;
  LockWaiter* lock_waiter = nullptr;
};

class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(RecordFile&&) = default;
  RecordFile& operator=(RecordFile&&) = default;
  ~RecordFile();

  // Binds the handle to a name (code page 865) in `directory` for the next
  // open.
  void Bind(const RecordDirectory& directory, std::string_view name) {
    directory_ = directory;
    name_ = name;
  }
  const std::string& name() const { return name_; }
  bool IsOpen() const { return file_ != nullptr; }

  // Opens the existing file for reading and writing at its first record.
  // Returns none or the run-time error.
  DiskError OpenRecordFile(int record_size);
  // Opens the existing file for reading only, like OpenRecordFile.
  DiskError OpenRecordFileForReading(int record_size);
  // Creates the file empty (an existing file is emptied, once no other
  // program holds a lock on it: waited for as WaitForLock does), like
  // OpenRecordFile, and makes that durable: the file and the directory are
  // synced (a failure to sync ends the run). What an existing file held
  // goes to the desktop's trash first, synced there (Disk::CopyToTrash);
  // the file keeps its inode. emptied() tells what became of it.
  DiskError CreateRecordFile(int record_size);
  enum class Emptied {
    kNothing,  // the file was new, or held no byte
    kTrashed,  // what it held is in the trash
    kNotKept,  // the trash could not take it, and it is gone
  };
  Emptied emptied() const { return emptied_; }
  // Creates a new temporary file in `directory` (Disk::CreateTemporary) and
  // binds the handle to its name, like CreateRecordFile.
  DiskError CreateTemporaryRecordFile(const RecordDirectory& directory, std::string_view prefix,
                                      int record_size);

  // Reads the record at the position and advances. Fewer bytes than a whole
  // record left is a read failure. Inline for the common case, a record
  // already in the read-ahead buffer, so a pass over a large file is cheap.
  void ReadRecord(void* record) {
    const auto need = static_cast<uint64_t>(record_size_);
    if (file_ && position_ >= buffer_start_ && position_ + need <= buffer_start_ + buffer_size_) {
      std::memcpy(record, buffer_.get() + (position_ - buffer_start_), need);
      position_ += need;
      return;
    }
    ReadAhead(record);
  }
  // The whole records from the position on that the read-ahead holds,
  // reading ahead first when it holds none: points `records` at the first
  // and returns how many, 0 when no whole record is left (also when
  // another program has cut the file meanwhile). The position stays;
  // SkipRecords moves on. The records stay valid until the next read, write
  // or close.
  size_t PeekRecords(const char** records);
  // Moves the position on by `n` records.
  void SkipRecords(size_t n) { position_ += n * static_cast<uint64_t>(record_size_); }
  // Reads the `count` records from the position on in `parts` parts at once
  // on `workers`: part p reads records count * p / parts up to
  // count * (p + 1) / parts of them, in order, and gives each piece it has
  // read to `take(p, the piece's first record counted from the position,
  // the records, how many)` on its own thread. A shared lock on the records
  // is held for the pass, taken and released on the calling thread. The
  // position moves after the records. Returns none; the error of a read
  // that failed (of the lowest part, when several do); or kDiskReadError
  // when the file ends before the records do (another program has cut it).
  using TakeRecords =
      std::function<void(size_t part, uint64_t first, const char* records, size_t n)>;
  DiskError ReadInParallel(Workers& workers, size_t parts, uint64_t count, const TakeRecords& take);
  // Writes the record at the position and advances. A write that fails
  // leaves the file as long as it was before (and ends the run).
  void WriteRecord(const void* record);
  // Writes the record after the last whole record of the file as it is at
  // this moment (other programs may have added to it since it was opened),
  // synced, so that a power cut after it keeps it, and moves after it.
  // Returns false, writing nothing, when the file's name no longer leads to
  // the open file: another program has removed it or put another file in
  // its place.
  bool AppendRecord(const void* record);

  enum class Rewrite {
    kWritten,  // record n held `shown` and now holds the new record
    kChanged,  // record n no longer holds `shown`; nothing was written
    kGone,     // the file's name no longer leads to the open file
  };
  // Replaces record `n` by `record` if it still holds the bytes `shown`,
  // under a lock on that record, synced, and moves after it. A write or
  // sync that fails puts the old record back (and ends the run).
  Rewrite RewriteRecord(int64_t n, const void* shown, const void* record);
  // Waits, as a read or a write waits for another program's lock, until
  // the whole file could be locked (for writing when `exclusive`), and
  // keeps no lock: a command's test before it asks the user for anything.
  void AwaitWholeFileLock(bool exclusive);
  // A command's test before it lets the user type what it will write: when
  // anything stands under the name of the file's rollback record, waits for
  // the whole-file write lock (as a write waits) and deals with the record
  // under it (RollBackInterruptedImport). Returns what kept it from doing
  // so: nothing when the file may be written.
  RollbackTrouble ClearForWriting();
  // What stood in the way of the last open or create that failed on the
  // file's rollback record: nothing when none did.
  const RollbackTrouble& rollback_trouble() const { return trouble_; }
  // Makes what was written durable (Sync), so that a power cut keeps it.
  void SyncRecordFile();
  // Moves to record `n`, counted from 0.
  void SeekRecord(int64_t n);
  // The number of whole records (the length divided by the record size).
  int64_t RecordCount();
  // The number of the record at the position.
  int64_t RecordPosition() const;
  // Whether the byte position has reached the length.
  bool AtEnd();
  // Whether less than one whole record lies after the position.
  bool NoWholeRecordLeft();
  void CloseRecordFile();

 private:
  enum class Mode { kRead, kReadWrite, kCreate, kTemporary };
  DiskError OpenWith(Mode mode, int record_size);
  DiskError CreateEmpty(Disk& disk, std::unique_ptr<DiskFile>* file);
  void ReadAhead(void* record);
  bool FillReadAhead();
  void KeepInReadAhead(uint64_t at, const void* bytes, size_t n);
  void TakeBack(uint64_t length);
  void RollBackImport();
  void RefreshUnderLock();
  void RequireOpen(std::string_view operation) const;
  [[noreturn]] void Fail(DiskError error, std::string_view operation) const;

  RecordDirectory directory_;
  std::string name_;
  RollbackTrouble trouble_;
  std::unique_ptr<DiskFile> file_;
  int record_size_ = 1;
  Emptied emptied_ = Emptied::kNothing;
  uint64_t position_ = 0;  // in bytes
  uint64_t size_ = 0;      // in bytes, kept up to date by our writes
  // The read-ahead: buffer_size_ bytes of the file from buffer_start_, in a
  // buffer of buffer_capacity_ bytes.
  std::unique_ptr<char[]> buffer_;
  size_t buffer_capacity_ = 0;
  size_t buffer_size_ = 0;
  uint64_t buffer_start_ = 0;
  size_t read_ahead_ = 0;  // the bytes the last fill asked for
};

// Deletes the named file of `disk`, which must be closed. Returns none or
// the error.
DiskError RemoveFile(Disk& disk, std::string_view name);
// Gives the file `from` the name `to`, replacing a file of that name.
DiskError RenameFile(Disk& disk, std::string_view from, std::string_view to);

// Whether RenameFile may replace the named file: none when there is no such
// file, or when it is a regular file this user may write; else the error. A
// file the user made read-only, or something that is no regular file, is
// never replaced.
DiskError CheckReplaceable(Disk& disk, std::string_view name);

}  // namespace vimo

#endif  // VIMO_RECORDS_RECORD_FILE_H_
