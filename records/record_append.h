// Adding records at the end of a file of fixed-size records: the one
// routine for a single card typed in and for a large import alike.
#ifndef VIMO_RECORDS_RECORD_APPEND_H_
#define VIMO_RECORDS_RECORD_APPEND_H_

#include <cstddef>
#include <cstdint>

#include "os/disk.h"

namespace vimo {

// Appends `count` records of `record_size` bytes from `records` after
// the last whole record of `file` (a short tail is cut off), whole or
// not at all: a failed write is cut back to that last whole record. The
// caller holds the exclusive whole-file lock. With `sync` the records
// are synced before it returns; a failed sync is cut back too. `*at`,
// when given, is the offset of the first record written. No records
// change nothing.
DiskError AppendRecords(DiskFile& file, const void* records, size_t count, size_t record_size,
                        bool sync, uint64_t* at = nullptr);

}  // namespace vimo

#endif  // VIMO_RECORDS_RECORD_APPEND_H_
