#include "records/import_rollback.h"

#include <memory>

namespace vimo {
namespace {

constexpr std::string_view kMagic = "VIMOROLL";

void Put64(uint64_t value, std::string& out) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint64_t Get64(std::string_view bytes) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[i]);
  return value;
}

// FNV-1a, 64 bits.
uint64_t Checksum(std::string_view bytes) {
  uint64_t hash = 0xCBF29CE484222325ULL;
  for (const char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001B3ULL;
  return hash;
}

enum class Found { kNone, kBroken, kRecord };

// The record beside `card_file`, if there is one.
DiskError ReadRecord(Disk& disk, std::string_view card_file, Found* found, RollbackRecord* record) {
  *found = Found::kNone;
  std::unique_ptr<DiskFile> file;
  const DiskError opened = disk.Open(RollbackRecordName(disk, card_file), false, &file);
  if (opened == kFileNotFound || opened == kPathNotFound) return {};
  if (opened) return opened;
  char bytes[kRollbackRecordSize + 1];
  size_t got = 0;
  const DiskError read = file->ReadAt(0, bytes, sizeof bytes, &got);
  const DiskError closed = file->Close();
  if (read) return read;
  if (closed) return closed;
  *found =
      DecodeRollbackRecord(std::string_view(bytes, got), record) ? Found::kRecord : Found::kBroken;
  return {};
}

// Whether `record` was made for the open file `file`.
DiskError Names(const RollbackRecord& record, DiskFile& file, bool* names) {
  uint64_t device = 0, inode = 0;
  if (const DiskError error = file.Identity(&device, &inode)) return error;
  *names = record.device == device && record.inode == inode;
  return {};
}

// The record beside `card_file`, and whether it is one made for the open
// file `file` (a broken one, or one of another file, is not).
DiskError RecordFor(Disk& disk, std::string_view card_file, DiskFile& file, Found* found,
                    RollbackRecord* record, bool* names) {
  *names = false;
  if (const DiskError error = ReadRecord(disk, card_file, found, record)) return error;
  if (*found != Found::kRecord) return {};
  return Names(*record, file, names);
}

}  // namespace

std::string RollbackRecordName(Disk& disk, std::string_view card_file) {
  // After the card file as it is spelt on the disk (KUNDER.DAT.rollback), so
  // that every program finds it whatever case it was given the name in.
  return disk.NameOnDisk(card_file) + ".rollback";
}

std::string EncodeRollbackRecord(const RollbackRecord& record) {
  std::string bytes(kMagic);
  Put64(record.length, bytes);
  Put64(record.device, bytes);
  Put64(record.inode, bytes);
  Put64(Checksum(bytes), bytes);
  return bytes;
}

bool DecodeRollbackRecord(std::string_view bytes, RollbackRecord* record) {
  if (bytes.size() != kRollbackRecordSize || !bytes.starts_with(kMagic)) return false;
  if (Get64(bytes.substr(32)) != Checksum(bytes.substr(0, 32))) return false;
  record->length = Get64(bytes.substr(8));
  record->device = Get64(bytes.substr(16));
  record->inode = Get64(bytes.substr(24));
  return true;
}

DiskError MakeRollbackRecord(Disk& disk, std::string_view card_file, DiskFile& file,
                             uint64_t length) {
  RollbackRecord record;
  record.length = length;
  if (const DiskError error = file.Identity(&record.device, &record.inode)) return error;
  const std::string name = RollbackRecordName(disk, card_file);
  std::unique_ptr<DiskFile> made;
  if (const DiskError error = disk.Create(name, &made)) return error;
  const std::string bytes = EncodeRollbackRecord(record);
  DiskError error = made->WriteAt(0, bytes.data(), bytes.size());
  if (!error) error = made->Sync();
  const DiskError closed = made->Close();
  if (!error) error = closed;
  if (!error) error = disk.SyncDirectory();
  if (error) (void)disk.Remove(name);  // a record only half made is no record
  return error;
}

DiskError RemoveRollbackRecord(Disk& disk, std::string_view card_file) {
  if (const DiskError error = disk.Remove(RollbackRecordName(disk, card_file))) return error;
  return disk.SyncDirectory();
}

DiskError RollBackInterruptedImport(Disk& disk, std::string_view card_file, DiskFile& file) {
  Found found;
  RollbackRecord record;
  bool names;
  if (const DiskError error = RecordFor(disk, card_file, file, &found, &record, &names))
    return error;
  if (found == Found::kNone) return {};
  if (names) {
    uint64_t size = 0;
    if (const DiskError error = file.Size(&size)) return error;
    if (size > record.length) {
      if (const DiskError error = file.Truncate(record.length)) return error;
      if (const DiskError error = file.Sync()) return error;
    }
  }
  return RemoveRollbackRecord(disk, card_file);
}

DiskError ReadableLength(Disk& disk, std::string_view card_file, DiskFile& file,
                         uint64_t* readable) {
  *readable = UINT64_MAX;
  Found found;
  RollbackRecord record;
  bool names;
  if (const DiskError error = RecordFor(disk, card_file, file, &found, &record, &names))
    return error;
  if (found == Found::kNone) return {};
  // Put back an import that no longer runs, or remove a record of none,
  // where this program may write and no other holds the file.
  std::unique_ptr<DiskFile> writer;
  uint64_t device = 0, inode = 0, writer_device = 0, writer_inode = 0;
  if (!disk.Open(card_file, /*writable=*/true, &writer) && !file.Identity(&device, &inode) &&
      !writer->Identity(&writer_device, &writer_inode) && device == writer_device &&
      inode == writer_inode && writer->TryLock(0, 0, /*exclusive=*/true) == TryLockResult::kHeld) {
    const DiskError error = RollBackInterruptedImport(disk, card_file, *writer);
    writer->Unlock(0, 0);
    (void)writer->Close();
    if (!error) return {};
  }
  if (names) *readable = record.length;
  return {};
}

}  // namespace vimo
