#include "records/import_rollback.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "os/run_error.h"
#include "testing/memory_disk.h"

namespace vimo {
namespace {

constexpr char kCards[] = "k.dat";
constexpr char kRecord[] = "k.dat.rollback";

TEST(ImportRollback, RecordsReadBackAndBrokenOnesAreTold) {
  const RollbackRecord record = {95 * 1000, 2049, 0x123456789ABCULL};
  const std::string bytes = EncodeRollbackRecord(record);
  ASSERT_EQ(bytes.size(), kRollbackRecordSize);
  RollbackRecord back;
  ASSERT_TRUE(DecodeRollbackRecord(bytes, &back));
  EXPECT_EQ(back.length, record.length);
  EXPECT_EQ(back.device, record.device);
  EXPECT_EQ(back.inode, record.inode);
  for (size_t cut = 0; cut < bytes.size(); ++cut)
    EXPECT_FALSE(DecodeRollbackRecord(bytes.substr(0, cut), &back)) << "cut at " << cut;
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string changed = bytes;
    changed[i] ^= 0x10;
    EXPECT_FALSE(DecodeRollbackRecord(changed, &back)) << "byte " << i << " changed";
  }
  EXPECT_FALSE(DecodeRollbackRecord(bytes + "x", &back));
}

// A card file of `before` with a record made for it at `length`.
struct Fixture {
  MemoryDisk disk;
  std::unique_ptr<DiskFile> file;

  explicit Fixture(const std::string& before) {
    disk.files[kCards] = before;
    EXPECT_FALSE(disk.Open(kCards, /*writable=*/true, &file));
  }
  RollbackRecord RecordFor(uint64_t length) {
    RollbackRecord record;
    record.length = length;
    EXPECT_FALSE(file->Identity(&record.device, &record.inode));
    return record;
  }
};

TEST(ImportRollback, TheRecordIsMadeDurableWithTheDirectory) {
  Fixture f("aaa");
  ASSERT_FALSE(MakeRollbackRecord(f.disk, kCards, *f.file, 3));
  RollbackRecord made;
  ASSERT_TRUE(DecodeRollbackRecord(f.disk.Bytes(kRecord), &made));
  EXPECT_EQ(made.length, 3u);
  EXPECT_EQ(made.inode, f.RecordFor(0).inode);
  EXPECT_EQ(f.disk.syncs[kRecord], 1);
  EXPECT_EQ(f.disk.directory_syncs, 1);

  ASSERT_FALSE(RemoveRollbackRecord(f.disk, kCards));
  EXPECT_FALSE(f.disk.Exists(kRecord));
  EXPECT_EQ(f.disk.directory_syncs, 2);
}

TEST(ImportRollback, ARecordThatCannotBeMadeIsNotLeft) {
  Fixture f("aaa");
  f.disk.fail_syncs = true;
  EXPECT_EQ(MakeRollbackRecord(f.disk, kCards, *f.file, 3), kDiskWriteError);
  EXPECT_FALSE(f.disk.Exists(kRecord));
  f.disk.fail_syncs = false;
  f.disk.write_budget = 10;
  EXPECT_EQ(MakeRollbackRecord(f.disk, kCards, *f.file, 3), kDiskWriteError);
  EXPECT_FALSE(f.disk.Exists(kRecord));
  EXPECT_EQ(f.disk.Bytes(kCards), "aaa");
}

TEST(ImportRollback, AWriterPutsTheFileBackFirst) {
  const struct {
    const char* what;
    std::string file;
    std::string record;  // "mine:N", "other:N", "broken" or "" for none
    std::string after;
  } cases[] = {
      {"no record", "aaabbb", "", "aaabbb"},
      {"cut back to the length", "aaabbbcc", "mine:3", "aaa"},
      {"never lengthened", "aa", "mine:3", "aa"},
      {"to nothing", "aaabbb", "mine:0", ""},
      {"a record of another file", "aaabbb", "other:3", "aaabbb"},
      {"a broken record", "aaabbb", "broken", "aaabbb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f(c.file);
    if (c.record == "broken") {
      f.disk.files[kRecord] = "VIMOROLL";
    } else if (!c.record.empty()) {
      RollbackRecord record = f.RecordFor(std::stoul(c.record.substr(c.record.find(':') + 1)));
      if (c.record.starts_with("other")) ++record.inode;
      f.disk.files[kRecord] = EncodeRollbackRecord(record);
    }
    ASSERT_FALSE(RollBackInterruptedImport(f.disk, kCards, *f.file));
    EXPECT_EQ(f.disk.Bytes(kCards), c.after);
    EXPECT_FALSE(f.disk.Exists(kRecord));
    EXPECT_EQ(f.disk.syncs[kCards], c.after.size() < c.file.size() ? 1 : 0);
  }
}

TEST(ImportRollback, AReaderRollsBackOnlyWhatNoOneHolds) {
  const struct {
    const char* what;
    bool import_runs, read_only;
    uint64_t readable;
    std::string after;
  } cases[] = {
      {"the import was cut short", false, false, UINT64_MAX, "aaa"},
      {"the import still runs", true, false, 3, "aaabbb"},
      {"the reader may not write", false, true, 3, "aaabbb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f("aaabbb");
    f.disk.files[kRecord] = EncodeRollbackRecord(f.RecordFor(3));
    if (c.import_runs) {
      ASSERT_TRUE(f.file->Lock(0, 0, /*exclusive=*/true));
    }
    if (c.read_only) f.disk.read_only.insert(kCards);
    std::unique_ptr<DiskFile> reader;
    ASSERT_FALSE(f.disk.Open(kCards, /*writable=*/false, &reader));
    uint64_t readable = 0;
    ASSERT_FALSE(ReadableLength(f.disk, kCards, *reader, &readable));
    EXPECT_EQ(readable, c.readable);
    EXPECT_EQ(f.disk.Bytes(kCards), c.after);
    EXPECT_EQ(f.disk.Exists(kRecord), c.after != "aaa");
  }
  Fixture none("aaabbb");
  uint64_t readable = 0;
  ASSERT_FALSE(ReadableLength(none.disk, kCards, *none.file, &readable));
  EXPECT_EQ(readable, UINT64_MAX);
  // A record that is no whole record (the power went as it was made) goes.
  none.disk.files[kRecord] = "VIMOROLL";
  ASSERT_FALSE(ReadableLength(none.disk, kCards, *none.file, &readable));
  EXPECT_EQ(readable, UINT64_MAX);
  EXPECT_FALSE(none.disk.Exists(kRecord));
  EXPECT_EQ(none.disk.Bytes(kCards), "aaabbb");
}

}  // namespace
}  // namespace vimo
