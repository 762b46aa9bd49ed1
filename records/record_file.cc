#include "records/record_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "os/run_error.h"
#include "records/import_rollback.h"
#include "records/record_append.h"

namespace vimo {
namespace {

// Reads of 256 KiB at offsets that are multiples of 4 KiB: as fast from the
// page cache as the standard tools read, and still within the CPU's cache.
constexpr size_t kReadAhead = 256 * 1024;
// On servers each read and its lock is a round trip: one that reads on from
// where the last ended reads twice as much, up to 4 MiB (larger gained
// nothing on GlusterFS).
constexpr size_t kServerReadAhead = 4 * 1024 * 1024;
constexpr uint64_t kReadAlignment = 4096;

// An advisory lock on a range of the file, held for the scope: a failure
// that ends the run releases it too. Another program's lock is waited for
// through the program's waiter.
class RangeLock {
 public:
  RangeLock(DiskFile& file, uint64_t offset, uint64_t length, bool exclusive, LockWaiter& waiter)
      : file_(file),
        offset_(offset),
        length_(length),
        held_(AwaitLock(file, offset, length, exclusive, waiter) == TryLockResult::kHeld) {}
  ~RangeLock() {
    if (held_) file_.Unlock(offset_, length_);
  }
  RangeLock(const RangeLock&) = delete;
  RangeLock& operator=(const RangeLock&) = delete;

 private:
  DiskFile& file_;
  uint64_t offset_, length_;
  bool held_;
};

}  // namespace

RecordFile::~RecordFile() = default;

DiskError RecordFile::OpenWith(Mode mode, int record_size) {
  file_.reset();
  buffer_size_ = 0;
  trouble_ = {};
  emptied_ = Emptied::kNothing;
  if (!directory_.disk || !directory_.lock_waiter) return kInvalidFileHandle;  // never bound
  Disk& disk = *directory_.disk;
  std::unique_ptr<DiskFile> file;
  DiskError error;
  switch (mode) {
    case Mode::kCreate: error = CreateEmpty(disk, &file); break;
    case Mode::kTemporary: error = disk.CreateTemporary(std::string(name_), &name_, &file); break;
    default: error = disk.Open(name_, mode == Mode::kReadWrite, &file); break;
  }
  uint64_t size = 0;
  if (!error) error = file->Size(&size);
  // A card file an import left half done reads as it was before it.
  uint64_t readable = UINT64_MAX;
  if (!error && (mode == Mode::kRead || mode == Mode::kReadWrite))
    error = ReadableLength(disk, name_, *file, &readable);
  if (error) return error;
  if (mode == Mode::kCreate) {
    // The new, empty file survives a power cut: its length, and its name.
    error = file->Sync();
    if (!error) error = disk.SyncDirectory();
    if (error) Fail(error, "oprettelse af");
  }
  size = std::min(size, readable);
  file_ = std::move(file);
  record_size_ = record_size;
  position_ = 0;
  size_ = size;
  return {};
}

// Opens or creates the file and empties it under the whole-file write lock,
// so that no program is in the middle of adding to it (an import that
// another program runs is waited for, or put back first when it was cut
// off: its rollback record must not outlive the cards it counted). What it
// then holds goes to the trash, synced, before it is cut: a power cut
// leaves the old cards in one of the two places at least.
DiskError RecordFile::CreateEmpty(Disk& disk, std::unique_ptr<DiskFile>* file) {
  emptied_ = Emptied::kNothing;
  bool created = false;
  if (const DiskError error = disk.OpenOrCreate(name_, file, &created)) return error;
  const RangeLock lock(**file, 0, 0, /*exclusive=*/true, *directory_.lock_waiter);
  DiskError error = (*file)->Refresh();
  if (!error) error = RollBackInterruptedImport(disk, name_, **file, &trouble_);
  uint64_t size = 0;
  if (!error) error = (*file)->Size(&size);
  if (!error && size > 0)
    emptied_ = disk.CopyToTrash(name_, **file) ? Emptied::kTrashed : Emptied::kNotKept;
  if (!error) error = (*file)->Truncate(0);
  return error;
}

DiskError RecordFile::OpenRecordFile(int record_size) {
  return OpenWith(Mode::kReadWrite, record_size);
}
DiskError RecordFile::OpenRecordFileForReading(int record_size) {
  return OpenWith(Mode::kRead, record_size);
}
DiskError RecordFile::CreateRecordFile(int record_size) {
  return OpenWith(Mode::kCreate, record_size);
}
DiskError RecordFile::CreateTemporaryRecordFile(const RecordDirectory& directory,
                                                std::string_view prefix, int record_size) {
  Bind(directory, prefix);
  return OpenWith(Mode::kTemporary, record_size);
}

void RecordFile::Fail(DiskError error, std::string_view operation) const {
  RunError(error, operation, name_);
}

void RecordFile::RequireOpen(std::string_view operation) const {
  if (!file_) Fail(kFileNotOpen, operation);
}

// Fills the read-ahead buffer from the aligned offset at or before the
// position. Returns whether it holds a whole record at the position.
bool RecordFile::FillReadAhead() {
  const auto need = static_cast<size_t>(record_size_);
  const uint64_t start = position_ - position_ % kReadAlignment;
  const auto lead = static_cast<size_t>(position_ - start);
  const bool reads_on =
      buffer_size_ != 0 && position_ >= buffer_start_ && position_ <= buffer_start_ + buffer_size_;
  read_ahead_ =
      file_->OnServers() && reads_on ? std::min(kServerReadAhead, 2 * read_ahead_) : kReadAhead;
  const size_t wanted = std::max(read_ahead_, lead + need);
  if (buffer_capacity_ < wanted) {
    buffer_size_ = 0;
    buffer_ = std::make_unique_for_overwrite<char[]>(wanted);
    buffer_capacity_ = wanted;
  }
  size_t got = 0;
  DiskError error;
  {
    // Shared: waits while another program writes a record in this range.
    const RangeLock lock(*file_, start, wanted, /*exclusive=*/false, *directory_.lock_waiter);
    error = file_->ReadAt(start, buffer_.get(), wanted, &got);
  }
  buffer_size_ = error ? 0 : got;
  buffer_start_ = start;
  if (error) Fail(error, "læsning af");
  return got >= lead + need;
}

// Fills the read-ahead buffer when the record is not in it, then reads it.
void RecordFile::ReadAhead(void* record) {
  RequireOpen("læsning af");
  const auto need = static_cast<size_t>(record_size_);
  if (position_ < buffer_start_ || position_ + need > buffer_start_ + buffer_size_) {
    if (!FillReadAhead()) Fail(kDiskReadError, "læsning af");
  }
  std::copy_n(buffer_.get() + (position_ - buffer_start_), need, static_cast<char*>(record));
  position_ += need;
}

size_t RecordFile::PeekRecords(const char** records) {
  if (NoWholeRecordLeft()) return 0;
  const auto need = static_cast<uint64_t>(record_size_);
  // A file that another program cut since it was counted ends where it
  // now ends (one that grows is only read as far as it was counted).
  if ((position_ < buffer_start_ || position_ + need > buffer_start_ + buffer_size_) &&
      !FillReadAhead()) {
    size_ = std::min(size_, buffer_start_ + buffer_size_);
    return 0;
  }
  const uint64_t in_buffer = buffer_start_ + buffer_size_ - position_;
  *records = buffer_.get() + (position_ - buffer_start_);
  return static_cast<size_t>(std::min(in_buffer, size_ - position_) / need);
}

DiskError RecordFile::ReadInParallel(Workers& workers, size_t parts, uint64_t count,
                                     const TakeRecords& take) {
  RequireOpen("læsning af");
  if (count == 0 || parts == 0) return {};
  const auto record = static_cast<size_t>(record_size_);
  const uint64_t first_byte = position_;
  // Pieces of the size of the read-ahead, smaller when many parts read at
  // once, so that all of them together stay within the CPU's cache.
  const size_t piece = std::max<size_t>(
      std::min(kReadAhead, kReadAhead * 4 / parts) / kReadAlignment * kReadAlignment,
      std::max<size_t>(16 * kReadAlignment, 2 * record));
  const auto buffers = std::make_unique_for_overwrite<char[]>(piece * parts);
  std::vector<DiskError> errors(parts);
  DiskFile& file = *file_;
  {
    // Shared: waits while another program writes a record among them.
    const RangeLock lock(file, first_byte, count * record, /*exclusive=*/false,
                         *directory_.lock_waiter);
    workers.Run(parts, [&](size_t p) {
      char* const buffer = buffers.get() + p * piece;
      const uint64_t begin = count * p / parts, end = count * (p + 1) / parts;
      uint64_t at = first_byte + begin * record;  // the next byte to read
      const uint64_t stop = first_byte + end * record;
      uint64_t next_record = begin;
      size_t kept = 0;  // bytes of a record begun in the last piece
      while (at < stop) {
        // Reads end at multiples of kReadAlignment, so all but a part's
        // first begin there as well.
        uint64_t until = std::min(stop, (at + piece - kept) / kReadAlignment * kReadAlignment);
        if (until <= at) until = std::min(stop, at + piece - kept);
        size_t got = 0;
        const auto want = static_cast<size_t>(until - at);
        if (const DiskError error = file.ReadAt(at, buffer + kept, want, &got)) {
          errors[p] = error;
          return;
        }
        const size_t held = kept + got;
        const size_t n = held / record;
        if (n > 0) take(p, next_record, buffer, n);
        next_record += n;
        kept = held - n * record;
        std::memmove(buffer, buffer + n * record, kept);
        at += got;
        if (got < want) {
          errors[p] = kDiskReadError;  // the file ends sooner
          return;
        }
      }
    });
  }
  position_ = first_byte + count * record;
  for (const DiskError error : errors)
    if (error) return error;
  return {};
}

// The bytes written at `at` replace the read-ahead's copy of them, so the
// records after them are still read from it.
void RecordFile::KeepInReadAhead(uint64_t at, const void* bytes, size_t n) {
  const uint64_t from = std::max(at, buffer_start_);
  const uint64_t to = std::min(at + n, buffer_start_ + buffer_size_);
  if (from < to) {
    std::copy_n(static_cast<const char*>(bytes) + (from - at), to - from,
                buffer_.get() + (from - buffer_start_));
  }
}

// Cuts back what a failed write added beyond `length`; a failure to do so
// leaves the failure of the write to be reported.
void RecordFile::TakeBack(uint64_t length) {
  uint64_t now = 0;
  if (!file_->Size(&now) && now > length) (void)file_->Truncate(length);
}

void RecordFile::WriteRecord(const void* record) {
  RequireOpen("skrivning til");
  const auto n = static_cast<size_t>(record_size_);
  uint64_t before = 0;
  if (const DiskError error = file_->Size(&before)) Fail(error, "størrelsen af");
  if (const DiskError error = file_->WriteAt(position_, static_cast<const char*>(record), n)) {
    buffer_size_ = 0;
    TakeBack(std::max(before, position_));
    Fail(error, "skrivning til");
  }
  KeepInReadAhead(position_, record, n);
  position_ += n;
  size_ = std::max(before, position_);
}

bool RecordFile::AppendRecord(const void* record) {
  RequireOpen("skrivning til");
  const auto n = static_cast<uint64_t>(record_size_);
  buffer_size_ = 0;
  // The whole file, so that two programs appending at once take turns.
  const RangeLock lock(*file_, 0, 0, /*exclusive=*/true, *directory_.lock_waiter);
  if (!file_->StillNamed()) return false;
  // The end as it is now: a network file system's client may still give the
  // length from before another machine's append, and the card would go
  // over that machine's.
  RefreshUnderLock();
  RollBackImport();
  uint64_t at = 0;
  if (const DiskError error = AppendRecords(*file_, record, 1, n, /*sync=*/true, &at))
    Fail(error, "skrivning til");
  position_ = at + n;
  size_ = position_;
  return true;
}

RecordFile::Rewrite RecordFile::RewriteRecord(int64_t n, const void* shown, const void* record) {
  RequireOpen("skrivning til");
  if (n < 0) Fail(kDiskReadError, "søgning i");
  const auto length = static_cast<size_t>(record_size_);
  const uint64_t at = static_cast<uint64_t>(n) * length;
  if (RollbackRecordStands(*directory_.disk, *file_)) {
    // Dealt with under the whole-file write lock only, never beside another.
    const RangeLock whole(*file_, 0, 0, /*exclusive=*/true, *directory_.lock_waiter);
    RollBackImport();
  }
  const RangeLock lock(*file_, at, length, /*exclusive=*/true, *directory_.lock_waiter);
  if (!file_->StillNamed()) {
    buffer_size_ = 0;
    return Rewrite::kGone;
  }
  // The card as it is now, not as this machine's file system client still
  // holds it: else another machine's change would pass for the one shown.
  RefreshUnderLock();
  RollBackImport();
  std::string stored(length, '\0');
  size_t got = 0;
  if (const DiskError error = file_->ReadAt(at, stored.data(), length, &got))
    Fail(error, "læsning af");
  if (got < length || std::memcmp(stored.data(), shown, length) != 0) {
    buffer_size_ = 0;  // another program changed the file
    return Rewrite::kChanged;
  }
  DiskError error = file_->WriteAt(at, static_cast<const char*>(record), length);
  // Synced, so that a power cut after it keeps the change.
  if (!error) error = file_->Sync();
  if (error) {
    // What the failed write changed is put back; past a file-size limit it
    // changed nothing.
    (void)file_->WriteAt(at, stored.data(), length);
    buffer_size_ = 0;
    Fail(error, "skrivning til");
  }
  KeepInReadAhead(at, record, length);
  position_ = at + length;
  size_ = std::max(size_, position_);
  return Rewrite::kWritten;
}

void RecordFile::AwaitWholeFileLock(bool exclusive) {
  RequireOpen("låsning af");
  const RangeLock lock(*file_, 0, 0, exclusive, *directory_.lock_waiter);
}

RollbackTrouble RecordFile::ClearForWriting() {
  RequireOpen("låsning af");
  Disk& disk = *directory_.disk;
  if (!RollbackRecordStands(disk, *file_)) return {};
  const RangeLock lock(*file_, 0, 0, /*exclusive=*/true, *directory_.lock_waiter);
  buffer_size_ = 0;
  RollbackTrouble trouble;
  if (const DiskError error = RollBackInterruptedImport(disk, name_, *file_, &trouble)) {
    if (!trouble) trouble = {RollbackTrouble::Kind::kFailed, EntryKind::kNone, {}, error};
    return trouble;
  }
  // What the open counted may have been cut meanwhile.
  uint64_t now = 0;
  if (const DiskError error = file_->Size(&now)) Fail(error, "størrelsen af");
  size_ = std::min(size_, now);
  return {};
}

void RecordFile::SyncRecordFile() {
  RequireOpen("skrivning til");
  if (const DiskError error = file_->Sync()) Fail(error, "skrivning til");
}

void RecordFile::RefreshUnderLock() {
  if (const DiskError error = file_->Refresh()) Fail(error, "læsning af");
}

// Under a write lock, before a write: what an import left half done goes.
void RecordFile::RollBackImport() {
  if (const DiskError error = RollBackInterruptedImport(*directory_.disk, name_, *file_)) {
    buffer_size_ = 0;
    Fail(error, "skrivning til");
  }
}

void RecordFile::SeekRecord(int64_t n) {
  RequireOpen("søgning i");
  if (n < 0) Fail(kDiskReadError, "søgning i");
  position_ = static_cast<uint64_t>(n) * static_cast<uint64_t>(record_size_);
}

int64_t RecordFile::RecordCount() {
  RequireOpen("størrelsen af");
  uint64_t readable = UINT64_MAX;
  DiskError error = file_->Refresh();
  if (!error) error = file_->Size(&size_);
  if (!error) error = ReadableLength(*directory_.disk, name_, *file_, &readable);
  if (error) Fail(error, "størrelsen af");
  size_ = std::min(size_, readable);
  return static_cast<int64_t>(size_ / static_cast<uint64_t>(record_size_));
}

int64_t RecordFile::RecordPosition() const {
  RequireOpen("positionen i");
  return static_cast<int64_t>(position_ / static_cast<uint64_t>(record_size_));
}

bool RecordFile::AtEnd() {
  RequireOpen("slutningen af");
  return position_ >= size_;
}

bool RecordFile::NoWholeRecordLeft() {
  RequireOpen("slutningen af");
  return position_ + static_cast<uint64_t>(record_size_) > size_;
}

void RecordFile::CloseRecordFile() {
  RequireOpen("lukning af");
  std::unique_ptr<DiskFile> file = std::move(file_);
  buffer_.reset();
  buffer_capacity_ = 0;
  buffer_size_ = 0;
  if (const DiskError error = file->Close()) Fail(error, "lukning af");
}

DiskError RemoveFile(Disk& disk, std::string_view name) { return disk.Remove(name); }

DiskError RenameFile(Disk& disk, std::string_view from, std::string_view to) {
  return disk.Rename(from, to);
}

DiskError CheckReplaceable(Disk& disk, std::string_view name) {
  std::unique_ptr<DiskFile> file;
  const DiskError error = disk.Open(name, /*writable=*/true, &file);
  if (error == kFileNotFound) return {};
  if (error) return error;
  return file->Close();
}

}  // namespace vimo
