#include "shell/platform/record_file.h"

#include <algorithm>

#include "shell/platform/platform.h"
#include "shell/platform/run_error.h"

namespace vimo {
namespace {

constexpr size_t kReadAhead = 64 * 1024;

}  // namespace

RecordFile::~RecordFile() = default;

int RecordFile::OpenWith(Mode mode, int record_size) {
  file_.reset();
  buffer_.clear();
  Disk& disk = *CurrentPlatform().disk;
  std::unique_ptr<DiskFile> file;
  int error = mode == Mode::kCreate ? disk.Create(name_, &file)
                                    : disk.Open(name_, mode == Mode::kReadWrite, &file);
  uint64_t size = 0;
  if (error == 0) error = file->Size(&size);
  if (error != 0) return error;
  file_ = std::move(file);
  record_size_ = record_size;
  position_ = 0;
  size_ = size;
  return 0;
}

int RecordFile::OpenRecordFile(int record_size) { return OpenWith(Mode::kReadWrite, record_size); }
int RecordFile::OpenRecordFileForReading(int record_size) {
  return OpenWith(Mode::kRead, record_size);
}
int RecordFile::CreateRecordFile(int record_size) { return OpenWith(Mode::kCreate, record_size); }

void RecordFile::Fail(int code, std::string_view operation) const {
  RunError(code, operation, name_);
}

void RecordFile::RequireOpen(std::string_view operation) const {
  if (!file_) Fail(kFileNotOpen, operation);
}

// Fills the read-ahead buffer from the position, then reads the record.
void RecordFile::ReadAhead(void* record) {
  RequireOpen("læsning af");
  const auto need = static_cast<size_t>(record_size_);
  if (position_ < buffer_start_ || position_ + need > buffer_start_ + buffer_.size()) {
    buffer_.resize(std::max(kReadAhead, need));
    size_t got = 0;
    const int error = file_->ReadAt(position_, buffer_.data(), buffer_.size(), &got);
    buffer_.resize(got);
    buffer_start_ = position_;
    if (error != 0) {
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
  const int error = file_->WriteAt(position_, static_cast<const char*>(record), n);
  if (error != 0) Fail(error, "skrivning til");
  position_ += n;
  size_ = std::max(size_, position_);
}

void RecordFile::SeekRecord(int64_t n) {
  RequireOpen("søgning i");
  if (n < 0) Fail(kDiskReadError, "søgning i");
  position_ = static_cast<uint64_t>(n) * static_cast<uint64_t>(record_size_);
}

int64_t RecordFile::RecordCount() {
  RequireOpen("størrelsen af");
  const int error = file_->Size(&size_);
  if (error != 0) Fail(error, "størrelsen af");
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
  buffer_.clear();
  const int error = file->Close();
  if (error != 0) Fail(error, "lukning af");
}

int RemoveFile(std::string_view name) { return CurrentPlatform().disk->Remove(name); }

int RenameFile(std::string_view from, std::string_view to) {
  return CurrentPlatform().disk->Rename(from, to);
}

}  // namespace vimo
