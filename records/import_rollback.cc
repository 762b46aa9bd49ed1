/*
 * Writes, finds, judges and removes the record that lets a half-done import be undone.
 * MakeRollbackRecord encodes the file's identity and card digests and syncs them; on the other
 * side Look classifies what stands under the record's name and Applies compares a decoded record
 * with the file as it is now. RollBackInterruptedImport acts on both answers, and ReadableLength
 * either borrows it under a lock or reports a limit for reading. No state is kept in memory
 * between calls: what one run tells the next lies on the disk, so the order of syncs and removals
 * matters throughout.
 */
#include "records/import_rollback.h"

#include <algorithm>
#include <memory>

#include "os/cp865.h"
#include "os/run_error.h"
#include "os/sha256.h"

namespace vimo {
namespace {

constexpr std::string_view kMagic = "VIMORB02";
constexpr std::string_view kEarlierMagic = "VIMOROLL";
constexpr std::string_view kSuffix = ".rollback";
// Bit 32 lies just above the 32-bit generation, so a generation of 0 (stored as 0x100000000)
// differs from having none (stored as 0).
constexpr uint64_t kHasGeneration = uint64_t{1} << 32;

void Put64(uint64_t value, std::string& out) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads the first eight bytes, lowest first, and ignores the rest, so callers pass a tail of the
// record without cutting it. There must be at least eight: 5F 00 00 00 00 00 00 00 gives 95.
uint64_t Get64(std::string_view bytes) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[i]);
  return value;
}

// FNV-1a, 64 bits: against a record cut or garbled, not against anyone.
uint64_t Checksum(std::string_view bytes) {
  uint64_t hash = 0xCBF29CE484222325ULL;
  // The cast keeps bytes above 0x7F from being sign-extended into the upper bits where char is
  // signed.
  for (const char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001B3ULL;
  return hash;
}

// The kinds are treated differently: kBroken is removed as stale, kNotAFile is left alone and
// reported to a writer, and only kRecord is ever compared with the card file.
enum class Found { kNone, kNotAFile, kBroken, kRecord };

// What Look learned. `record` has meaning only with kRecord, but `bytes` is filled for kBroken
// too, so that RemoveOwnRollbackRecord can compare raw content without decoding.
struct Lookup {
  Found found = Found::kNone;
  std::string spelt;                   // the record's name
  EntryKind entry = EntryKind::kNone;  // what has the name
  RollbackRecord record;
  std::string bytes;
};

// The record of the open card file `file`, if there is one.
DiskError Look(Disk& disk, DiskFile& file, Lookup* out) {
  out->spelt = RollbackRecordSpelling(file.SpeltName());
  out->entry = disk.KindOf(out->spelt);
  if (out->entry == EntryKind::kNone) return {};
  // Set before the entry is examined, so every early return below that finds something other than
  // a regular file already carries the right answer.
  out->found = Found::kNotAFile;
  if (out->entry != EntryKind::kRegular) return {};
  std::unique_ptr<DiskFile> record;
  const DiskError opened =
      disk.OpenExactly(out->spelt, /*writable=*/false, /*follow_links=*/false, &record);
  if (opened == kFileNotFound) {  // gone meanwhile
    out->found = Found::kNone;
    return {};
  }
  if (opened) {
    out->entry = disk.KindOf(out->spelt);
    if (out->entry != EntryKind::kRegular) return {};  // replaced meanwhile by something else
    return opened;
  }
  // One byte more than a record: a longer file then reads as 129 bytes and fails the decoder's
  // size check instead of passing for its first 128.
  out->bytes.assign(kRollbackRecordSize + 1, '\0');
  size_t got = 0;
  const DiskError read = record->ReadAt(0, out->bytes.data(), out->bytes.size(), &got);
  // Closed before either error is looked at, so a failed read does not skip the close.
  const DiskError closed = record->Close();
  if (read) return read;
  if (closed) return closed;
  out->bytes.resize(got);
  out->found = DecodeRollbackRecord(out->bytes, &out->record) ? Found::kRecord : Found::kBroken;
  return {};
}

// Whether `record` applies to `file` as the file is now (see the header).
// The device plays no part: the record lies in the card file's directory,
// so on its file system, and a network file system gives one file another
// device number on another machine or after it is mounted again.
DiskError Applies(const RollbackRecord& record, DiskFile& file, bool* applies) {
  *applies = false;
  // The earlier form has no digests to compare, and its card size of 0 would be a divisor below.
  if (record.earlier_form) return {};
  uint64_t device = 0, inode = 0;
  if (const DiskError error = file.Identity(&device, &inode)) return error;
  if (inode != record.inode) return {};
  uint32_t generation = 0;
  // Where the file gives no generation now, or gave none when the record was made, this test is
  // skipped and the digests decide.
  if (record.has_generation && file.Generation(&generation) && generation != record.generation)
    return {};
  uint64_t size = 0;
  if (const DiskError error = file.Size(&size)) return error;
  // Nothing was appended, or the file was already cut. This also keeps the unsigned subtraction
  // below from wrapping.
  if (size <= record.length) return {};
  // Whole cards past the old end: with length 190, size 475 and cards of 95 bytes there are 3, so
  // the third digest is compared; with size 250 there are none.
  const uint64_t whole = (size - record.length) / record.card_size;
  if (whole == 0) {  // less than a card: no one's card, so nothing to lose
    *applies = true;
    return {};
  }
  // At least 1 here, and at most the number of digests held, so digests[cards - 1] exists. Cards
  // past the last digest are not checked.
  const size_t cards = static_cast<size_t>(std::min<uint64_t>(whole, record.digests.size()));
  std::string bytes(cards * record.card_size, '\0');
  size_t got = 0;
  if (const DiskError error = file.ReadAt(record.length, bytes.data(), bytes.size(), &got))
    return error;
  if (got < bytes.size()) return {};  // cut by another meanwhile: not the file it was
  *applies = DigestFirstCards(bytes, record.card_size).back() == record.digests[cards - 1];
  return {};
}

// Removes the record `spelt`, durably.
DiskError RemoveRecord(Disk& disk, const std::string& spelt) {
  // A record already gone counts as removed, but the directory is still synced, since an earlier
  // removal may not have reached the disk.
  if (const DiskError error = disk.RemoveExactly(spelt); error && error != kFileNotFound)
    return error;
  return disk.SyncDirectory();
}

}  // namespace

std::string RollbackRecordSpelling(std::string_view card_spelt) {
  if (card_spelt.size() + kSuffix.size() <= kLongestFileName)
    return std::string(card_spelt) + std::string(kSuffix);
  // 14 + 32 = 46 bytes, whatever the length of the card file's name.
  return "vimo-rollback-" + HexDigits(Sha256::Of(card_spelt), 16);
}

std::string RollbackRecordName(Disk& disk, std::string_view card_file) {
  return SpeltNameToCp865(RollbackRecordSpelling(disk.SpellingOnDisk(card_file)));
}

// Fixed offsets that DecodeRollbackRecord relies on: length 8, device 16, inode 24, generation 32,
// card size 40, count 48, digests 56 to 119, checksum 120. Unused digest slots are written as 0 to
// keep the size at 128.
std::string EncodeRollbackRecord(const RollbackRecord& record) {
  std::string bytes(kMagic);
  Put64(record.length, bytes);
  Put64(record.device, bytes);
  Put64(record.inode, bytes);
  Put64(record.has_generation ? kHasGeneration | record.generation : 0, bytes);
  Put64(record.card_size, bytes);
  Put64(record.digests.size(), bytes);
  for (size_t k = 0; k < kDigestedCards; ++k)
    Put64(k < record.digests.size() ? record.digests[k] : 0, bytes);
  Put64(Checksum(bytes), bytes);
  return bytes;
}

// `*record` is reset and filled only after the checks pass; on false it keeps what it held.
bool DecodeRollbackRecord(std::string_view bytes, RollbackRecord* record) {
  if (bytes.size() == kEarlierRollbackRecordSize && bytes.starts_with(kEarlierMagic)) {
    if (Get64(bytes.substr(32)) != Checksum(bytes.substr(0, 32))) return false;
    *record = {};
    record->length = Get64(bytes.substr(8));
    record->device = Get64(bytes.substr(16));
    record->inode = Get64(bytes.substr(24));
    record->earlier_form = true;
    return true;
  }
  if (bytes.size() != kRollbackRecordSize || !bytes.starts_with(kMagic)) return false;
  if (Get64(bytes.substr(120)) != Checksum(bytes.substr(0, 120))) return false;
  const uint64_t generation = Get64(bytes.substr(32));
  const uint64_t card_size = Get64(bytes.substr(40));
  const uint64_t count = Get64(bytes.substr(48));
  // A matching checksum is not enough. These bounds let Applies divide by the card size and index
  // the digests, and hold its buffer to 8 cards of 1 MiB.
  if ((generation >> 32) > 1 || card_size == 0 || card_size > (1 << 20) || count == 0 ||
      count > kDigestedCards)
    return false;
  *record = {};
  record->length = Get64(bytes.substr(8));
  record->device = Get64(bytes.substr(16));
  record->inode = Get64(bytes.substr(24));
  record->has_generation = (generation & kHasGeneration) != 0;
  record->generation = static_cast<uint32_t>(generation);
  record->card_size = card_size;
  for (uint64_t k = 0; k < count; ++k) record->digests.push_back(Get64(bytes.substr(56 + 8 * k)));
  return true;
}

std::vector<uint64_t> DigestFirstCards(std::string_view appended, size_t card_size) {
  std::vector<uint64_t> digests;
  if (card_size == 0) return digests;
  uint64_t digest = 0;
  // A trailing part of a card is left out: 300 bytes in cards of 95 give 3 digests, and the last
  // 15 bytes count for nothing.
  for (size_t k = 0; k < kDigestedCards && (k + 1) * card_size <= appended.size(); ++k) {
    std::string before;
    // Each digest takes in the one before it (0 for the first), so comparing the last one alone
    // vouches for all the cards up to it.
    Put64(digest, before);
    Sha256 sha;
    sha.Add(before);
    sha.Add(appended.substr(k * card_size, card_size));
    const Sha256::Digest full = sha.Finish();
    digest = 0;
    for (int i = 7; i >= 0; --i) digest = digest << 8 | full[static_cast<size_t>(i)];
    digests.push_back(digest);
  }
  return digests;
}

DiskError MakeRollbackRecord(Disk& disk, DiskFile& file, uint64_t length, std::string_view appended,
                             std::string* made, size_t card_size, RollbackTrouble* trouble) {
  RollbackTrouble ignored;
  RollbackTrouble& told = trouble ? *trouble : ignored;
  told = {};
  RollbackRecord record;
  record.length = length;
  record.card_size = card_size;
  record.digests = DigestFirstCards(appended, card_size);
  if (record.digests.empty()) return kDiskWriteError;  // nothing to tell the import's file by
  // A failure here skips the creation below and ends in the shared error branch, where `exists` is
  // still false and the trouble is therefore kFailed.
  DiskError error = file.Identity(&record.device, &record.inode);
  record.has_generation = !error && file.Generation(&record.generation);
  told.record = RollbackRecordSpelling(file.SpeltName());
  std::unique_ptr<DiskFile> created;
  bool exists = false;
  if (!error) error = disk.CreateExactly(told.record, &created, &exists);
  if (error) {
    told.kind = exists ? RollbackTrouble::Kind::kNotAFile : RollbackTrouble::Kind::kFailed;
    told.entry = exists ? disk.KindOf(told.record) : EntryKind::kNone;
    told.error = error;
    return error;
  }
  const std::string bytes = EncodeRollbackRecord(record);
  // Content first, then the directory entry. The first error is the one kept, and the file is
  // closed whatever happened before.
  error = created->WriteAt(0, bytes.data(), bytes.size());
  if (!error) error = created->Sync();
  const DiskError closed = created->Close();
  if (!error) error = closed;
  if (!error) error = disk.SyncDirectory();
  if (error) {
    (void)disk.RemoveExactly(told.record);  // a record only half made is no record
    told.kind = RollbackTrouble::Kind::kFailed;
    told.error = error;
    return error;
  }
  *made = bytes;
  return {};
}

DiskError RemoveOwnRollbackRecord(Disk& disk, DiskFile& file, std::string_view made) {
  Lookup found;
  if (const DiskError error = Look(disk, file, &found)) return error;
  // With no record, or something there that is no regular file, there is nothing of the caller's
  // to remove, and that is success.
  if (found.found != Found::kRecord && found.found != Found::kBroken) return {};
  if (found.bytes != made) return {};  // another's, made since ours went
  return RemoveRecord(disk, found.spelt);
}

// Goes by name alone: the content is neither read nor compared, unlike in RemoveOwnRollbackRecord.
DiskError RemoveRollbackRecord(Disk& disk, std::string_view card_file) {
  return RemoveRecord(disk, RollbackRecordSpelling(disk.SpellingOnDisk(card_file)));
}

// True for a link or a directory of that name as well, and for a stale or broken record.
bool RollbackRecordStands(Disk& disk, DiskFile& file) {
  return disk.KindOf(RollbackRecordSpelling(file.SpeltName())) != EntryKind::kNone;
}

DiskError RollBackInterruptedImport(Disk& disk, std::string_view /*card_file*/, DiskFile& file,
                                    RollbackTrouble* trouble) {
  RollbackTrouble ignored;
  RollbackTrouble& told = trouble ? *trouble : ignored;
  told = {};
  Lookup found;
  const DiskError looked = Look(disk, file, &found);
  told.record = found.spelt;
  const auto fail = [&](RollbackTrouble::Kind kind, DiskError error) {
    told.kind = kind;
    told.error = error;
    return error;
  };
  if (looked) return fail(RollbackTrouble::Kind::kFailed, looked);
  if (found.found == Found::kNone) return {};
  if (found.found == Found::kNotAFile) {
    told.entry = found.entry;
    return fail(RollbackTrouble::Kind::kNotAFile, kFileAccessDenied);
  }
  bool applies = false;
  // A broken record skips this, leaving `applies` false, so it goes straight to removal below.
  if (found.found == Found::kRecord) {
    if (const DiskError error = Applies(found.record, file, &applies))
      return fail(RollbackTrouble::Kind::kFailed, error);
  }
  if (applies) {
    uint64_t size = 0;
    DiskError error = file.Size(&size);
    // Asked again right before the cut, because Truncate with a larger length could extend the
    // file.
    if (!error && size > found.record.length) {
      error = file.Truncate(found.record.length);
      // The cut is synced before the record goes. If the power fails in between, the record is
      // still there, and the next run finds the size no longer above the recorded length and just
      // removes it.
      if (!error) error = file.Sync();
    }
    if (error) return fail(RollbackTrouble::Kind::kFailed, error);
  }
  // Reached with the card file already cut where that was due, so kCannotRemove means only the
  // record is left over.
  if (const DiskError error = RemoveRecord(disk, found.spelt))
    return fail(RollbackTrouble::Kind::kCannotRemove, error);
  return {};
}

DiskError ReadableLength(Disk& disk, std::string_view card_file, DiskFile& file,
                         uint64_t* readable) {
  *readable = UINT64_MAX;
  Lookup found;
  if (const DiskError error = Look(disk, file, &found)) return error;
  if (found.found == Found::kNone || found.found == Found::kNotAFile) return {};
  // Put back an import that no longer runs, or remove a stale record, where
  // this program may write and no other holds the file.
  std::unique_ptr<DiskFile> writer;
  uint64_t device = 0, inode = 0, writer_device = 0, writer_inode = 0;
  // The name is opened anew for writing and may lead to another file by now, hence the comparison
  // of device and inode. The order of the tests matters: `writer` is used only once the open has
  // succeeded. TryLock does not wait, so a running import does not hold up the reader.
  if (!disk.OpenExactly(file.SpeltName(), /*writable=*/true, /*follow_links=*/true, &writer) &&
      !file.Identity(&device, &inode) && !writer->Identity(&writer_device, &writer_inode) &&
      device == writer_device && inode == writer_inode &&
      writer->TryLock(0, 0, /*exclusive=*/true) == TryLockResult::kHeld) {
    const DiskError error = RollBackInterruptedImport(disk, card_file, *writer);
    writer->Unlock(0, 0);
    (void)writer->Close();
    if (!error) return {};
    // Not all of it done (the record could not be removed): the file is
    // read as it now is.
    found = {};
    // Looked up again because the attempt may have changed both the file and the record; the first
    // answer is out of date.
    if (const DiskError again = Look(disk, file, &found)) return again;
  }
  // A broken record sets no limit, so `*readable` stays UINT64_MAX.
  if (found.found != Found::kRecord) return {};
  bool applies = false;
  if (const DiskError error = Applies(found.record, file, &applies)) return error;
  if (applies) *readable = found.record.length;
  return {};
}

}  // namespace vimo
