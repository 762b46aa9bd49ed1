#include "records/import_rollback.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "os/run_error.h"
#include "testing/memory_disk.h"

namespace vimo {
namespace {

constexpr char kCards[] = "k.dat";
constexpr char kRecord[] = "k.dat.rollback";

// A card of that name, its other bytes zero, as the import writes it.
std::string Card(const std::string& name) {
  std::string card(kCardSize, '\0');
  card[0] = static_cast<char>(name.size());
  card.replace(1, name.size(), name);
  return card;
}
std::string Cards(const std::vector<std::string>& names) {
  std::string cards;
  for (const std::string& name : names) cards += Card(name);
  return cards;
}

const std::string kBefore = Cards({"Anne", "Bo"});                    // before the import
const std::string kImported = Cards({"i1", "i2", "i3", "i4", "i5"});  // its first batch

TEST(ImportRollback, RecordsReadBackAndBrokenOnesAreTold) {
  RollbackRecord record;
  record.length = 95 * 1000;
  record.device = 2049;
  record.inode = 0x123456789ABCULL;
  record.has_generation = true;
  record.generation = 0xFEDCBA98;
  record.card_size = kCardSize;
  record.digests = DigestFirstCards(kImported, kCardSize);
  ASSERT_EQ(record.digests.size(), 5u);
  const std::string bytes = EncodeRollbackRecord(record);
  ASSERT_EQ(bytes.size(), kRollbackRecordSize);
  RollbackRecord back;
  ASSERT_TRUE(DecodeRollbackRecord(bytes, &back));
  EXPECT_EQ(back.length, record.length);
  EXPECT_EQ(back.device, record.device);
  EXPECT_EQ(back.inode, record.inode);
  EXPECT_TRUE(back.has_generation);
  EXPECT_EQ(back.generation, record.generation);
  EXPECT_EQ(back.card_size, kCardSize);
  EXPECT_EQ(back.digests, record.digests);
  EXPECT_FALSE(back.earlier_form);
  for (size_t cut = 0; cut < bytes.size(); ++cut)
    EXPECT_FALSE(DecodeRollbackRecord(bytes.substr(0, cut), &back)) << "cut at " << cut;
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string changed = bytes;
    changed[i] ^= 0x10;
    EXPECT_FALSE(DecodeRollbackRecord(changed, &back)) << "byte " << i << " changed";
  }
  EXPECT_FALSE(DecodeRollbackRecord(bytes + "x", &back));
}

// Each digest is of all the cards up to it, so a card changed, or two
// swapped, changes every digest from it on; at most kDigestedCards.
TEST(ImportRollback, TheDigestsAreOfTheFirstCardsInOrder) {
  const std::vector<uint64_t> digests = DigestFirstCards(kImported, kCardSize);
  const std::vector<uint64_t> swapped =
      DigestFirstCards(Cards({"i1", "i3", "i2", "i4", "i5"}), kCardSize);
  EXPECT_EQ(swapped[0], digests[0]);
  for (size_t k = 1; k < 5; ++k) EXPECT_NE(swapped[k], digests[k]) << k;
  EXPECT_EQ(DigestFirstCards(kImported.substr(0, 3 * kCardSize + 50), kCardSize).size(), 3u);
  EXPECT_EQ(DigestFirstCards(std::string(20 * kCardSize, 'x'), kCardSize).size(), kDigestedCards);
  EXPECT_TRUE(DigestFirstCards("short", kCardSize).empty());
}

// The 40-byte record of the version before: read, and taken as stale.
std::string EarlierRecord(uint64_t length, uint64_t device, uint64_t inode) {
  std::string bytes = "VIMOROLL";
  for (const uint64_t value : {length, device, inode})
    for (int i = 0; i < 8; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  uint64_t hash = 0xCBF29CE484222325ULL;
  for (const char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001B3ULL;
  for (int i = 0; i < 8; ++i) bytes += static_cast<char>((hash >> (8 * i)) & 0xFF);
  return bytes;
}

TEST(ImportRollback, TheEarlierFormIsRead) {
  RollbackRecord back;
  ASSERT_TRUE(DecodeRollbackRecord(EarlierRecord(190, 2049, 77), &back));
  EXPECT_TRUE(back.earlier_form);
  EXPECT_EQ(back.length, 190u);
  EXPECT_EQ(back.inode, 77u);
  std::string broken = EarlierRecord(190, 2049, 77);
  broken[9] ^= 1;
  EXPECT_FALSE(DecodeRollbackRecord(broken, &back));
}

// A card file of `before` and a handle of it.
struct Fixture {
  MemoryDisk disk;
  std::unique_ptr<DiskFile> file;

  explicit Fixture(const std::string& before, const std::string& name = kCards) {
    disk.files[name] = before;
    EXPECT_FALSE(disk.Open(name, /*writable=*/true, &file));
  }
  // An import into the file, killed after it appended `appended` of its
  // first batch `batch`: its record stands, its handle and lock are gone.
  void KilledImport(const std::string& batch, const std::string& appended) {
    std::string made;
    uint64_t size = 0;
    ASSERT_FALSE(file->Size(&size));
    ASSERT_FALSE(MakeRollbackRecord(disk, *file, size, batch, &made));
    ASSERT_FALSE(file->WriteAt(size, appended.data(), appended.size()));
    file.reset();
  }
  void KilledImport() { KilledImport(kImported, kImported); }
  // The next writer, as every writer does it before it writes.
  RollbackTrouble Writer(const std::string& name = kCards) {
    std::unique_ptr<DiskFile> writer;
    EXPECT_FALSE(disk.Open(name, /*writable=*/true, &writer));
    RollbackTrouble trouble;
    (void)RollBackInterruptedImport(disk, name, *writer, &trouble);
    return trouble;
  }
};

TEST(ImportRollback, TheRecordIsMadeDurableWithTheDirectory) {
  Fixture f(kBefore);
  std::string made;
  ASSERT_FALSE(MakeRollbackRecord(f.disk, *f.file, kBefore.size(), kImported, &made));
  EXPECT_EQ(f.disk.Bytes(kRecord), made);
  RollbackRecord record;
  ASSERT_TRUE(DecodeRollbackRecord(made, &record));
  uint64_t device = 0, inode = 0;
  uint32_t generation = 0;
  ASSERT_FALSE(f.file->Identity(&device, &inode));
  ASSERT_TRUE(f.file->Generation(&generation));
  EXPECT_EQ(record.length, kBefore.size());
  EXPECT_EQ(record.inode, inode);
  EXPECT_TRUE(record.has_generation);
  EXPECT_EQ(record.generation, generation);
  EXPECT_EQ(record.digests, DigestFirstCards(kImported, kCardSize));
  EXPECT_EQ(f.disk.syncs[kRecord], 1);
  EXPECT_EQ(f.disk.directory_syncs, 1);

  // Removed only while it is still the one made.
  f.disk.files[kRecord] = made + "x";
  ASSERT_FALSE(RemoveOwnRollbackRecord(f.disk, *f.file, made));
  EXPECT_TRUE(f.disk.Exists(kRecord));
  f.disk.files[kRecord] = made;
  ASSERT_FALSE(RemoveOwnRollbackRecord(f.disk, *f.file, made));
  EXPECT_FALSE(f.disk.Exists(kRecord));
  EXPECT_EQ(f.disk.directory_syncs, 2);
}

TEST(ImportRollback, ARecordThatCannotBeMadeIsNotLeft) {
  Fixture f(kBefore);
  std::string made;
  f.disk.fail_syncs = true;
  EXPECT_EQ(MakeRollbackRecord(f.disk, *f.file, kBefore.size(), kImported, &made), kDiskWriteError);
  EXPECT_FALSE(f.disk.Exists(kRecord));
  f.disk.fail_syncs = false;
  f.disk.write_budget = 10;
  EXPECT_EQ(MakeRollbackRecord(f.disk, *f.file, kBefore.size(), kImported, &made), kDiskWriteError);
  EXPECT_FALSE(f.disk.Exists(kRecord));
  EXPECT_EQ(f.disk.Bytes(kCards), kBefore);
  // Nor one with no card to tell the import's file by.
  f.disk.write_budget = -1;
  EXPECT_TRUE(MakeRollbackRecord(f.disk, *f.file, kBefore.size(), "half", &made));
  EXPECT_FALSE(f.disk.Exists(kRecord));
}

TEST(ImportRollback, ARecordIsNeverMadeOverAnythingOfItsName) {
  for (const EntryKind kind :
       {EntryKind::kDirectory, EntryKind::kLink, EntryKind::kPipe, EntryKind::kRegular}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Fixture f(kBefore);
    if (kind == EntryKind::kRegular) {
      f.disk.files[kRecord] = "someone's";
    } else {
      f.disk.others[kRecord] = kind;
    }
    std::string made;
    RollbackTrouble trouble;
    EXPECT_EQ(
        MakeRollbackRecord(f.disk, *f.file, kBefore.size(), kImported, &made, kCardSize, &trouble),
        kFileAccessDenied);
    EXPECT_EQ(trouble.kind, RollbackTrouble::Kind::kNotAFile);
    EXPECT_EQ(trouble.entry, kind);
    EXPECT_EQ(trouble.record, kRecord);
    EXPECT_EQ(f.disk.KindOf(kRecord), kind);
    if (kind == EntryKind::kRegular) {
      EXPECT_EQ(f.disk.Bytes(kRecord), "someone's");
    }
  }
}

// What a writer does with the record a killed import left, by what the
// card file holds after the recorded length.
TEST(ImportRollback, AWriterCutsBackOnlyTheFileTheImportLeft) {
  const std::string tail = kImported.substr(0, 40);
  const struct {
    const char* what;
    std::string batch, appended;  // the killed import's
    std::string now;              // the file then, "" for as the import left it
    bool cut;
  } cases[] = {
      {"its whole first batch", kImported, kImported, "", true},
      {"past its first kDigestedCards cards",
       Cards({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}),
       Cards({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}), "", true},
      {"cut off in its first batch, two whole cards", kImported,
       kImported.substr(0, 2 * kCardSize + 7), "", true},
      {"less than a card, which is no one's card", kImported, tail, "", true},
      {"nothing written yet", kImported, "", "", false},
      {"cut back already", kImported, kImported, kBefore, false},
      {"never lengthened", kImported, kImported, kBefore.substr(0, kCardSize), false},
      {"another card after the length", kImported, kImported, kBefore + Card("Cecilie"), false},
      {"its first card, then another", kImported, kImported, kBefore + Card("i1") + Card("Cecilie"),
       false},
      {"its first cards swapped", kImported, kImported, kBefore + Cards({"i2", "i1"}), false},
      {"one byte of its third card changed", kImported, kImported,
       kBefore + Cards({"i1", "i2", "i3x", "i4", "i5"}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f(kBefore);
    f.KilledImport(c.batch, c.appended);
    if (!c.now.empty()) f.disk.files[kCards] = c.now;
    const std::string left = f.disk.Bytes(kCards);
    EXPECT_FALSE(f.Writer());
    EXPECT_EQ(f.disk.Bytes(kCards), c.cut ? kBefore : left);
    EXPECT_FALSE(f.disk.Exists(kRecord));
    EXPECT_EQ(f.disk.syncs[kCards], c.cut ? 1 : 0);
  }
}

// The record is stale for every file put in the place of the one the
// import left: never cut, the record removed.
TEST(ImportRollback, AFilePutInItsPlaceIsNeverCut) {
  const std::string backup = kBefore + Cards({"Cecilie", "Dan", "Eva"});  // 475 bytes
  const struct {
    const char* what;
    bool reuse_inodes, no_generations;
    std::function<void(MemoryDisk&)> put_back;
  } cases[] = {
      {"cp over it", false, false,
       [&](MemoryDisk& disk) {
         std::unique_ptr<DiskFile> file;
         ASSERT_FALSE(disk.Open(kCards, /*writable=*/true, &file));
         ASSERT_FALSE(file->Truncate(0));
         ASSERT_FALSE(file->WriteAt(0, backup.data(), backup.size()));
       }},
      {"rm and cp, the inode reused", true, false,
       [&](MemoryDisk& disk) {
         ASSERT_FALSE(disk.Remove(kCards));
         disk.files[kCards] = backup;
       }},
      {"rm and cp, the inode reused, no generations", true, true,
       [&](MemoryDisk& disk) {
         ASSERT_FALSE(disk.Remove(kCards));
         disk.files[kCards] = backup;
       }},
      {"mv of another over it", false, false,
       [&](MemoryDisk& disk) {
         disk.files["backup.dat"] = backup;
         ASSERT_FALSE(disk.Rename("backup.dat", kCards));
       }},
      {"a longer backup of the cards before, cp over it", false, false,
       [&](MemoryDisk& disk) {
         std::unique_ptr<DiskFile> file;
         ASSERT_FALSE(disk.Open(kCards, /*writable=*/true, &file));
         const std::string longer = kBefore + Card("i1") + Card("Dan");
         ASSERT_FALSE(file->Truncate(0));
         ASSERT_FALSE(file->WriteAt(0, longer.data(), longer.size()));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f(kBefore);
    f.disk.reuse_inodes = c.reuse_inodes;
    f.disk.no_generations = c.no_generations;
    uint64_t device = 0, inode = 0;
    ASSERT_FALSE(f.file->Identity(&device, &inode));
    f.KilledImport();
    c.put_back(f.disk);
    const std::string put_back = f.disk.Bytes(kCards);
    if (c.reuse_inodes) {
      EXPECT_EQ(f.disk.FileId(kCards), inode);  // what makes it hard
    }
    // A reader that cannot deal with the record reads all of it ...
    f.disk.read_only.insert(kCards);
    std::unique_ptr<DiskFile> reader;
    ASSERT_FALSE(f.disk.Open(kCards, /*writable=*/false, &reader));
    uint64_t readable = 0;
    ASSERT_FALSE(ReadableLength(f.disk, kCards, *reader, &readable));
    EXPECT_EQ(readable, UINT64_MAX);
    EXPECT_TRUE(f.disk.Exists(kRecord));
    // ... and the next writer removes the record and keeps every card.
    f.disk.read_only.clear();
    EXPECT_FALSE(f.Writer());
    EXPECT_EQ(f.disk.Bytes(kCards), put_back);
    EXPECT_FALSE(f.disk.Exists(kRecord));
  }
}

// A backup made while the import ran holds some of its cards: put back, it
// is the file the import left, and loses those (never reported added).
TEST(ImportRollback, ABackupMadeDuringTheImportLosesTheImportsCards) {
  for (const size_t cards : {size_t{1}, size_t{3}}) {
    Fixture f(kBefore);
    f.KilledImport();
    const std::string backup = kBefore + kImported.substr(0, cards * kCardSize);
    std::unique_ptr<DiskFile> file;
    ASSERT_FALSE(f.disk.Open(kCards, /*writable=*/true, &file));
    ASSERT_FALSE(file->Truncate(0));
    ASSERT_FALSE(file->WriteAt(0, backup.data(), backup.size()));
    EXPECT_FALSE(f.Writer());
    EXPECT_EQ(f.disk.Bytes(kCards), kBefore) << cards;
  }
}

TEST(ImportRollback, ABrokenOrEarlierRecordGoesWithoutTouchingTheFile) {
  for (const bool earlier : {false, true}) {
    Fixture f(kBefore + kImported);
    uint64_t device = 0, inode = 0;
    ASSERT_FALSE(f.file->Identity(&device, &inode));
    f.disk.files[kRecord] = earlier ? EarlierRecord(kBefore.size(), device, inode) : "VIMORB02";
    EXPECT_FALSE(f.Writer());
    EXPECT_EQ(f.disk.Bytes(kCards), kBefore + kImported);
    EXPECT_FALSE(f.disk.Exists(kRecord));
  }
}

TEST(ImportRollback, AReaderRollsBackOnlyWhatNoOneHolds) {
  const struct {
    const char* what;
    bool import_runs, read_only;
    uint64_t readable;
    std::string after;
  } cases[] = {
      {"the import was cut short", false, false, UINT64_MAX, kBefore},
      {"the import still runs", true, false, kBefore.size(), kBefore + kImported},
      {"the reader may not write", false, true, kBefore.size(), kBefore + kImported},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f(kBefore);
    std::string made;
    ASSERT_FALSE(MakeRollbackRecord(f.disk, *f.file, kBefore.size(), kImported, &made));
    ASSERT_FALSE(f.file->WriteAt(kBefore.size(), kImported.data(), kImported.size()));
    if (c.import_runs) {
      ASSERT_TRUE(f.file->Lock(0, 0, /*exclusive=*/true));
    } else {
      f.file.reset();
    }
    if (c.read_only) f.disk.read_only.insert(kCards);
    std::unique_ptr<DiskFile> reader;
    ASSERT_FALSE(f.disk.Open(kCards, /*writable=*/false, &reader));
    uint64_t readable = 0;
    ASSERT_FALSE(ReadableLength(f.disk, kCards, *reader, &readable));
    EXPECT_EQ(readable, c.readable);
    EXPECT_EQ(f.disk.Bytes(kCards), c.after);
    EXPECT_EQ(f.disk.Exists(kRecord), c.after != kBefore);
  }
  Fixture none(kBefore);
  uint64_t readable = 0;
  ASSERT_FALSE(ReadableLength(none.disk, kCards, *none.file, &readable));
  EXPECT_EQ(readable, UINT64_MAX);
  // A record that is no whole record (the power went as it was made) goes.
  none.disk.files[kRecord] = "VIMORB02";
  ASSERT_FALSE(ReadableLength(none.disk, kCards, *none.file, &readable));
  EXPECT_EQ(readable, UINT64_MAX);
  EXPECT_FALSE(none.disk.Exists(kRecord));
  EXPECT_EQ(none.disk.Bytes(kCards), kBefore);
}

// kunder.dat and KUNDER.DAT side by side: the record of the one is never
// looked at for the other.
TEST(ImportRollback, TheRecordIsOnlyTheCardFileOfItsExactName) {
  Fixture f(kBefore, "kunder.dat");
  f.disk.files["KUNDER.DAT"] = kBefore;
  std::string made;
  ASSERT_FALSE(MakeRollbackRecord(f.disk, *f.file, kBefore.size(), kImported, &made));
  ASSERT_FALSE(f.file->WriteAt(kBefore.size(), kImported.data(), kImported.size()));
  ASSERT_TRUE(f.disk.Exists("kunder.dat.rollback"));
  for (const char* other : {"KUNDER.DAT", "Kunder.Dat"}) {
    SCOPED_TRACE(other);
    std::unique_ptr<DiskFile> variant;
    ASSERT_FALSE(f.disk.Open(other, /*writable=*/true, &variant));
    EXPECT_FALSE(RollbackRecordStands(f.disk, *variant));
    EXPECT_FALSE(RollBackInterruptedImport(f.disk, other, *variant));
    uint64_t readable = 0;
    ASSERT_FALSE(ReadableLength(f.disk, other, *variant, &readable));
    EXPECT_EQ(readable, UINT64_MAX);
    EXPECT_FALSE(RemoveRollbackRecord(f.disk, other));
    EXPECT_EQ(f.disk.Bytes("kunder.dat.rollback"), made);
  }
  EXPECT_EQ(RollbackRecordName(f.disk, "KUNDER.DAT"), "KUNDER.DAT.rollback");
  EXPECT_EQ(RollbackRecordName(f.disk, "Kunder.dat"), "KUNDER.DAT.rollback");
  // The importer's own file still reads as it was.
  f.file.reset();
  f.disk.read_only.insert("kunder.dat");
  std::unique_ptr<DiskFile> reader;
  ASSERT_FALSE(f.disk.Open("kunder.dat", /*writable=*/false, &reader));
  uint64_t readable = 0;
  ASSERT_FALSE(ReadableLength(f.disk, "kunder.dat", *reader, &readable));
  EXPECT_EQ(readable, kBefore.size());
}

// Something else than a file under the record's name: a reader reads all,
// a writer is told what it is, and nothing of it is touched.
TEST(ImportRollback, ANameOfTheRecordsThatIsNoFileStopsOnlyWriters) {
  for (const EntryKind kind : {EntryKind::kDirectory, EntryKind::kLink, EntryKind::kPipe}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Fixture f(kBefore + kImported);
    f.disk.others[kRecord] = kind;
    uint64_t readable = 0;
    ASSERT_FALSE(ReadableLength(f.disk, kCards, *f.file, &readable));
    EXPECT_EQ(readable, UINT64_MAX);
    const RollbackTrouble trouble = f.Writer();
    EXPECT_EQ(trouble.kind, RollbackTrouble::Kind::kNotAFile);
    EXPECT_EQ(trouble.entry, kind);
    EXPECT_EQ(trouble.record, kRecord);
    EXPECT_EQ(trouble.error, kFileAccessDenied);
    EXPECT_EQ(f.disk.KindOf(kRecord), kind);
    EXPECT_EQ(f.disk.Bytes(kCards), kBefore + kImported);
  }
}

// A record in a directory that may not be written: the file is cut back
// all the same, the record stays and is told, and readers read what is left.
TEST(ImportRollback, ARecordThatCannotBeRemovedIsTold) {
  Fixture f(kBefore);
  f.KilledImport();
  f.disk.read_only_directory = true;
  const RollbackTrouble trouble = f.Writer();
  EXPECT_EQ(trouble.kind, RollbackTrouble::Kind::kCannotRemove);
  EXPECT_EQ(trouble.error, kFileAccessDenied);
  EXPECT_EQ(trouble.record, kRecord);
  EXPECT_EQ(f.disk.Bytes(kCards), kBefore);
  EXPECT_TRUE(f.disk.Exists(kRecord));
  // Stale now: another card added after the length (by a program that
  // does not look for the record) is read, and kept.
  f.disk.files[kCards] += Card("Cecilie");
  std::unique_ptr<DiskFile> reader;
  ASSERT_FALSE(f.disk.Open(kCards, /*writable=*/false, &reader));
  uint64_t readable = 0;
  ASSERT_FALSE(ReadableLength(f.disk, kCards, *reader, &readable));
  EXPECT_EQ(readable, UINT64_MAX);
  EXPECT_EQ(f.Writer().kind, RollbackTrouble::Kind::kCannotRemove);
  EXPECT_EQ(f.disk.Bytes(kCards), kBefore + Card("Cecilie"));
}

// Names of 247 to 255 bytes: a record name that fits, from the whole name.
TEST(ImportRollback, ALongNameGetsARecordNameThatFits) {
  EXPECT_EQ(RollbackRecordSpelling("kunder.dat"), "kunder.dat.rollback");
  const std::string fits = std::string(242, 'a') + ".dat";  // 246 bytes
  EXPECT_EQ(RollbackRecordSpelling(fits), fits + ".rollback");
  std::set<std::string> seen;
  for (size_t length = 247; length <= 255; ++length) {
    for (const char c : {'a', 'b'}) {
      const std::string name = std::string(length - 4, c) + ".dat";
      const std::string spelt = RollbackRecordSpelling(name);
      EXPECT_LE(spelt.size(), kLongestFileName);
      EXPECT_TRUE(spelt.starts_with("vimo-rollback-")) << spelt;
      EXPECT_EQ(spelt.size(), 14u + 32u);
      EXPECT_FALSE(spelt.ends_with(".dat"));
      EXPECT_FALSE(spelt.ends_with(".rollback"));  // no short name's record
      EXPECT_TRUE(seen.insert(spelt).second) << length;
      EXPECT_EQ(RollbackRecordSpelling(name), spelt);
    }
  }
  // Made, found and removed under it.
  const std::string name = std::string(251, 'k') + ".dat";
  Fixture f(kBefore, name);
  f.KilledImport();
  EXPECT_TRUE(f.disk.Exists(RollbackRecordSpelling(name)));
  EXPECT_FALSE(f.Writer(name));
  EXPECT_EQ(f.disk.Bytes(name), kBefore);
  EXPECT_FALSE(f.disk.Exists(RollbackRecordSpelling(name)));
}

}  // namespace
}  // namespace vimo
