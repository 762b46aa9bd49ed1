/*
 * Reads and writes fixed-size records of a named disk file at a byte position that reads, writes
 * and seeks share. Reads are served from a read-ahead buffer where possible; a write goes straight
 * to the file and drops the buffer, so that a later read cannot return old bytes. Opening,
 * removing and renaming return a DiskError to the caller, whereas a failure on an open file goes
 * to RunError.
 */
#include "shell/platform/record_file.h"

#include <algorithm>

#include "shell/platform/platform.h"
#include "shell/platform/run_error.h"

namespace vimo {
namespace {

constexpr size_t kReadAhead = 64 * 1024;

}  // namespace

RecordFile::~RecordFile() = default;

// The file held before is let go even if this open fails, and the new one is kept only once its
// size is known, so an error leaves the object closed. The record size must be above 0, since
// RecordCount divides by it.
DiskError RecordFile::OpenWith(Mode mode, int record_size) {
  file_.reset();
  buffer_.clear();
  Disk& disk = *CurrentPlatform().disk;
  std::unique_ptr<DiskFile> file;
  DiskError error = mode == Mode::kCreate ? disk.Create(name_, &file)
                                          : disk.Open(name_, mode == Mode::kReadWrite, &file);
  uint64_t size = 0;
  if (!error) error = file->Size(&size);
  if (error) return error;
  file_ = std::move(file);
  record_size_ = record_size;
  position_ = 0;
  size_ = size;
  return {};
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

void RecordFile::Fail(DiskError error, std::string_view operation) const {
  RunError(error, operation, name_);
}

void RecordFile::RequireOpen(std::string_view operation) const {
  if (!file_) Fail(kFileNotOpen, operation);
}

// Fills the read-ahead buffer from the position, then reads the record.
void RecordFile::ReadAhead(void* record) {
  RequireOpen("læsning af");
  const auto need = static_cast<size_t>(record_size_);
  // An emptied buffer also fails this test. With records of 7 bytes, a buffer of 65536 from
  // position 0 serves 9362 records; the next starts at 65534 and would end at 65541, so the buffer
  // is refilled from 65534.
  if (position_ < buffer_start_ || position_ + need > buffer_start_ + buffer_.size()) {
    buffer_.resize(std::max(kReadAhead, need));
    size_t got = 0;
    const DiskError error = file_->ReadAt(position_, buffer_.data(), buffer_.size(), &got);
    // Near the end of the file fewer bytes arrive; the size must count only those, or the test
    // above would accept bytes never read.
    buffer_.resize(got);
    buffer_start_ = position_;
    if (error) {
      buffer_.clear();
      Fail(error, "læsning af");
    }
    if (got < need) Fail(kDiskReadError, "læsning af");
  }
  std::copy_n(buffer_.data() + (position_ - buffer_start_), need, static_cast<char*>(record));
  position_ += need;
}

void RecordFile::WriteRecord(const void* record) {
  RequireOpen("skrivning til");
  const auto n = static_cast<size_t>(record_size_);
  buffer_.clear();
  if (const DiskError error = file_->WriteAt(position_, static_cast<const char*>(record), n))
    Fail(error, "skrivning til");
  position_ += n;
  size_ = std::max(size_, position_);
}

void RecordFile::SeekRecord(int64_t n) {
  RequireOpen("søgning i");
  // A negative number would turn into a huge unsigned position. A seek past the end is accepted
  // here, and a read there fails.
  if (n < 0) Fail(kDiskReadError, "søgning i");
  position_ = static_cast<uint64_t>(n) * static_cast<uint64_t>(record_size_);
}

int64_t RecordFile::RecordCount() {
  RequireOpen("størrelsen af");
  // Asks the file again, which also renews the size the end tests use. A cut tail is not counted:
  // 8 bytes in records of 3 give 2.
  if (const DiskError error = file_->Size(&size_)) Fail(error, "størrelsen af");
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
  // With 8 bytes, records of 3 and position 6, this is true because 9 > 8, while AtEnd is still
  // false.
  return position_ + static_cast<uint64_t>(record_size_) > size_;
}

void RecordFile::CloseRecordFile() {
  RequireOpen("lukning af");
  // Moved out first, so the object counts as closed even when Close reports an error.
  std::unique_ptr<DiskFile> file = std::move(file_);
  buffer_.clear();
  if (const DiskError error = file->Close()) Fail(error, "lukning af");
}

DiskError RemoveFile(std::string_view name) { return CurrentPlatform().disk->Remove(name); }

DiskError RenameFile(std::string_view from, std::string_view to) {
  return CurrentPlatform().disk->Rename(from, to);
}

}  // namespace vimo
