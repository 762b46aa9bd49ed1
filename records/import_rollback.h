// The rollback record of an import: how a card file is put back as it was
// when an import that appends to it in many writes ends half done (killed,
// or the power gone).
//
// Before its first byte the import makes the record beside the card file,
// holding the file's length before the import and its device and inode,
// and makes it durable with the directory. It holds the whole-file write
// lock throughout, and removes the record, durably, only once every card is
// synced. A record found later therefore names an import that never ended:
// every writer, under its write lock and before it writes, cuts the file
// back to the recorded length and removes the record; a reader that cannot
// do so reads only up to that length.
#ifndef VIMO_RECORDS_IMPORT_ROLLBACK_H_
#define VIMO_RECORDS_IMPORT_ROLLBACK_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "os/disk.h"

namespace vimo {

// The record's name beside the card file `card_file`: the card file's name
// as it stands on the disk, and ".rollback".
std::string RollbackRecordName(Disk& disk, std::string_view card_file);

struct RollbackRecord {
  uint64_t length = 0;  // of the card file before the import
  uint64_t device = 0, inode = 0;
};
inline constexpr size_t kRollbackRecordSize = 40;

// The record's bytes: "VIMOROLL", the three numbers, and a checksum of the
// 32 bytes before it, each little-endian 64 bits. Read gives false for
// bytes that are not a whole record (one made when the power went, before
// it was synced, so before the import wrote anything).
std::string EncodeRollbackRecord(const RollbackRecord& record);
bool DecodeRollbackRecord(std::string_view bytes, RollbackRecord* record);

// Makes the record of an import into `file`, the card file `card_file`, of
// length `length` now, durable with the directory. The caller holds the
// exclusive whole-file lock.
DiskError MakeRollbackRecord(Disk& disk, std::string_view card_file, DiskFile& file,
                             uint64_t length);
// Removes the record, durably.
DiskError RemoveRollbackRecord(Disk& disk, std::string_view card_file);

// For a writer holding a write lock on `file`, the card file `card_file`,
// before it writes: when a record names the file, cuts it back to the
// recorded length (never lengthening it), syncs it and removes the record.
// A record that is no whole record or names another file (the card file
// was replaced since) is removed. Nothing to do without a record.
DiskError RollBackInterruptedImport(Disk& disk, std::string_view card_file, DiskFile& file);

// For a reader of `file`, the card file `card_file`: the length up to which
// it holds no half-done import. Where the file can be opened for writing
// and the whole-file write lock had at once, a record is dealt with as a
// writer does (RollBackInterruptedImport) and `*readable` is UINT64_MAX;
// else (the import still runs, or the file is read-only) it is the
// recorded length when a record names the file, and UINT64_MAX when none
// does.
DiskError ReadableLength(Disk& disk, std::string_view card_file, DiskFile& file,
                         uint64_t* readable);

}  // namespace vimo

#endif  // VIMO_RECORDS_IMPORT_ROLLBACK_H_
