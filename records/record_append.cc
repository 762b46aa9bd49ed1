#include "records/record_append.h"

#include <cstdint>

#include "os/run_error.h"

namespace vimo {
namespace {

// Cuts back what a failed write added beyond `length`; a failure to do so
// leaves the failure of the write to be reported.
void TakeBack(DiskFile& file, uint64_t length) {
  uint64_t now = 0;
  if (!file.Size(&now) && now > length) (void)file.Truncate(length);
}

}  // namespace

DiskError AppendRecords(DiskFile& file, const void* records, size_t count, size_t record_size,
                        bool sync, uint64_t* at) {
  if (record_size == 0) return kDiskWriteError;
  uint64_t size = 0;
  if (const DiskError error = file.Size(&size)) return error;
  // After the last whole record: a short tail is not a record and goes.
  const uint64_t start = size - size % record_size;
  if (at != nullptr) *at = start;
  if (count == 0) return {};
  if (count > SIZE_MAX / record_size) return kDiskWriteError;
  DiskError error = file.WriteAt(start, static_cast<const char*>(records), count * record_size);
  if (!error && sync) error = file.Sync();
  if (error) TakeBack(file, start);
  return error;
}

}  // namespace vimo
