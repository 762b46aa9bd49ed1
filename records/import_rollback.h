// The rollback record of an import: how a card file is put back as it was
// when an import that appends to it in many writes ends half done (killed,
// or the power gone).
//
// Before its first byte the import makes the record beside the card file
// and makes it durable with the directory. The record holds the file's
// length before the import, the file's inode and the inode's generation
// (where the file system keeps one; the device is recorded too), and
// digests of the first cards the import appends: of its first one, two,
// ... up to kDigestedCards cards, taken from its first batch, which it
// holds when it makes the record. The import holds the whole-file write
// lock throughout, and removes the record, durably, only once every card
// is synced.
//
// A record found later names an import that never ended, and applies only
// to the file that import left behind: the same inode (and generation),
// longer than the recorded length, and holding there the import's own
// first cards, each whole card up to kDigestedCards of them (or less than
// one whole card, which is no card of anyone's). Any other file under the
// name (a backup copied over it, or copied anew into its reused inode,
// another moved over it, cards typed after a backup was put back) makes
// the record stale. The record is dealt with only under the card file's
// whole-file write lock: every writer, before it writes, cuts a file it
// applies to back to the recorded length and removes the record, and
// removes a stale one without touching the file; a reader that cannot do
// so reads only up to the recorded length of a file the record applies to.
//
// The record's name is the card file's name exactly as the file system
// spells it (the name the file was opened under) with ".rollback", looked
// up exactly: never another case or spelling, never through a link.
#ifndef VIMO_RECORDS_IMPORT_ROLLBACK_H_
#define VIMO_RECORDS_IMPORT_ROLLBACK_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/disk.h"
#include "records/card_record.h"

namespace vimo {

// The longest name a Linux file system takes, in bytes.
inline constexpr size_t kLongestFileName = 255;

// The record's name beside the card file spelt `card_spelt`, as the file
// system spells it: `card_spelt` and ".rollback"; for a name too long for
// that (247 bytes or more), "vimo-rollback-" and 32 hexadecimal digits of
// the SHA-256 of the whole name, which no other card file's record has (it
// does not end in ".rollback") and which never ends in ".dat".
std::string RollbackRecordSpelling(std::string_view card_spelt);
// The record's name for the card file `card_file` (code page 865) as it
// stands on `disk`, in code page 865, for a message.
std::string RollbackRecordName(Disk& disk, std::string_view card_file);

// How many of the import's first cards the record holds digests of.
inline constexpr size_t kDigestedCards = 8;

struct RollbackRecord {
  uint64_t length = 0;  // of the card file before the import
  uint64_t device = 0, inode = 0;
  bool has_generation = false;
  uint32_t generation = 0;
  uint64_t card_size = 0;
  // digests[k]: of the first k + 1 cards the import appends.
  std::vector<uint64_t> digests;
  // A record of the earlier 40-byte form: length, device and inode only.
  bool earlier_form = false;
};
inline constexpr size_t kRollbackRecordSize = 128;
inline constexpr size_t kEarlierRollbackRecordSize = 40;

// The record's bytes: "VIMORB02", the length, device, inode, generation
// (bit 32: there is one), card size, the number of digests and the eight
// digest slots, and a checksum of the 120 bytes before it, each
// little-endian 64 bits. Decode reads that form and the earlier one
// ("VIMOROLL", length, device, inode, checksum: 40 bytes), and gives false
// for bytes that are neither (one made when the power went, before it was
// synced, so before the import wrote anything).
std::string EncodeRollbackRecord(const RollbackRecord& record);
bool DecodeRollbackRecord(std::string_view bytes, RollbackRecord* record);
// The digests of the first 1, 2, ... whole cards of `appended`, up to
// kDigestedCards of them: each the first 64 bits of the SHA-256 of the
// digest before it and the next card.
std::vector<uint64_t> DigestFirstCards(std::string_view appended, size_t card_size);

// What keeps a writer from dealing with a record.
struct RollbackTrouble {
  enum class Kind {
    kNone,
    kNotAFile,      // something else than a regular file has the record's name
    kCannotRemove,  // the record cannot be removed (the directory is read-only)
    kFailed,        // the card file or the record could not be read or written
  };
  Kind kind = Kind::kNone;
  EntryKind entry = EntryKind::kNone;  // what has the name, for kNotAFile
  std::string record;                  // its name, as the file system spells it
  DiskError error;
  explicit operator bool() const { return kind != Kind::kNone; }
};

// Makes the record of an import into `file`, of length `length` now, whose
// first cards of `card_size` bytes are `appended` (its first batch, at
// least one card), durable with the directory; the record's bytes go to
// `*made`. It is created new, never over anything of its name or through
// a link. The caller holds the exclusive whole-file lock.
DiskError MakeRollbackRecord(Disk& disk, DiskFile& file, uint64_t length, std::string_view appended,
                             std::string* made, size_t card_size = kCardSize,
                             RollbackTrouble* trouble = nullptr);
// Removes the record of the open card file `file` if it is still the one
// of the bytes `made`, durably; a record of another's is left.
DiskError RemoveOwnRollbackRecord(Disk& disk, DiskFile& file, std::string_view made);
// Removes the record beside the card file `card_file` as it stands on the
// disk, durably.
DiskError RemoveRollbackRecord(Disk& disk, std::string_view card_file);
// Whether anything stands under the name of the record of `file`.
bool RollbackRecordStands(Disk& disk, DiskFile& file);

// For a writer holding the whole-file write lock on `file`, the card file
// `card_file`, before it writes: when a record applies to the file, cuts
// it back to the recorded length (never lengthening it), syncs it and
// removes the record; a stale record (one that is no whole record, of the
// earlier form, or that does not apply) is removed without touching the
// file. Nothing to do without a record. A failure, and what stands in the
// way (`*trouble`), are told: a name of the record's that is no regular
// file is never removed or read.
//
// A record of the earlier form names its file by device and inode alone,
// which a file put back since can share: it is taken as stale, so a file
// put back is never cut; an import killed before the upgrade keeps what it
// had appended.
DiskError RollBackInterruptedImport(Disk& disk, std::string_view card_file, DiskFile& file,
                                    RollbackTrouble* trouble = nullptr);

// For a reader of `file`, the card file `card_file`: the length up to which
// it holds no half-done import. Where the file can be opened for writing
// and the whole-file write lock had at once, a record is dealt with as a
// writer does (RollBackInterruptedImport) and `*readable` is UINT64_MAX;
// else (the import still runs, or the file is read-only) it is the
// recorded length when a record applies to the file, and UINT64_MAX when
// none does. A name of the record's that is no regular file holds nothing
// of ours: the whole file is read.
DiskError ReadableLength(Disk& disk, std::string_view card_file, DiskFile& file,
                         uint64_t* readable);

}  // namespace vimo

#endif  // VIMO_RECORDS_IMPORT_ROLLBACK_H_
