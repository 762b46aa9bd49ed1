#include "records/record_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "os/run_error.h"
#include "records/import_rollback.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

TEST(RecordFile, OpenAndCreateReportTheirFailure) {
  VirtualConsole vc;
  RecordFile f;
  f.Bind(vc.Directory(), "none.dat");
  EXPECT_EQ(f.OpenRecordFile(10), kFileNotFound);
  f.Bind(vc.Directory(), "../x.dat");
  EXPECT_EQ(f.OpenRecordFile(10), kPathNotFound);
  EXPECT_EQ(f.CreateRecordFile(10), kPathNotFound);
  vc.disk.files["ro.dat"] = "";
  vc.disk.read_only.insert("ro.dat");
  f.Bind(vc.Directory(), "ro.dat");
  EXPECT_EQ(f.OpenRecordFile(10), kFileAccessDenied);
  EXPECT_FALSE(f.IsOpen());
}

TEST(RecordFile, ReadWriteSeekCount) {
  VirtualConsole vc;
  RecordFile f;
  f.Bind(vc.Directory(), "a.dat");
  ASSERT_EQ(f.CreateRecordFile(3), 0);
  f.WriteRecord("abc");
  f.WriteRecord("def");
  EXPECT_EQ(vc.disk.Bytes("a.dat"), "abcdef");  // each record reached the file at once
  EXPECT_EQ(f.RecordCount(), 2);
  EXPECT_TRUE(f.AtEnd());
  f.SeekRecord(0);
  char r[3];
  f.ReadRecord(r);
  EXPECT_EQ(std::string(r, 3), "abc");
  EXPECT_EQ(f.RecordPosition(), 1);
  f.SeekRecord(0);
  f.WriteRecord("xyz");  // a rewrite is seen by the next read despite the read-ahead
  f.SeekRecord(0);
  f.ReadRecord(r);
  EXPECT_EQ(std::string(r, 3), "xyz");
  f.CloseRecordFile();
  EXPECT_EQ(vc.disk.open_files(), 0);
}

TEST(RecordFile, EndTestCountsBytesAndAShortRecordFailsToRead) {
  VirtualConsole vc;
  vc.disk.files["cut.dat"] = "abcdefgh";  // two records of 3 and a tail of 2
  RecordFile f;
  f.Bind(vc.Directory(), "cut.dat");
  ASSERT_EQ(f.OpenRecordFile(3), 0);
  EXPECT_EQ(f.RecordCount(), 2);
  char r[3];
  f.ReadRecord(r);
  f.ReadRecord(r);
  EXPECT_FALSE(f.AtEnd());
  EXPECT_TRUE(f.NoWholeRecordLeft());
  const RunResult result = vc.Run([&] { f.ReadRecord(r); });
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exit_code, kDiskReadError);
  EXPECT_NE(result.report.find("'cut.dat'"), std::string::npos);
}

TEST(RecordFile, FailuresEndTheRunWithTheirNumber) {
  VirtualConsole vc;
  RecordFile f;
  f.Bind(vc.Directory(), "a.dat");
  char r[3] = {};
  EXPECT_EQ(vc.Run([&] { f.ReadRecord(r); }).exit_code, kFileNotOpen);
  EXPECT_EQ(vc.Run([&] { f.CloseRecordFile(); }).exit_code, kFileNotOpen);
  ASSERT_EQ(f.CreateRecordFile(3), 0);
  vc.disk.write_budget = 2;  // the disk fills up
  const RunResult full = vc.Run([&] { f.WriteRecord("abc"); });
  EXPECT_TRUE(full.ended);
  EXPECT_EQ(full.exit_code, kDiskWriteError);
  EXPECT_EQ(vc.disk.Bytes("a.dat"), "");
}

TEST(RecordFile, ReadsAFileLargerThanTheReadAhead) {
  VirtualConsole vc;
  std::string data;
  for (int i = 0; i < 100000; ++i) data += static_cast<char>('a' + i % 26);
  vc.disk.files["big.dat"] = data;
  RecordFile f;
  f.Bind(vc.Directory(), "big.dat");
  ASSERT_EQ(f.OpenRecordFile(7), 0);
  std::string read;
  char r[7];
  while (!f.NoWholeRecordLeft()) {
    f.ReadRecord(r);
    read.append(r, 7);
  }
  EXPECT_EQ(read, data.substr(0, data.size() / 7 * 7));
}

// A write that cannot be done whole is not done at all: a full disk that
// takes part of a new record, or a file-size limit that falls inside one.
TEST(RecordFile, ARecordIsWrittenWholeOrNotAtAll) {
  const struct {
    const char* what;
    int64_t write_budget, size_limit;
    int64_t record;  // -1: appended, else rewritten in place
  } cases[] = {
      {"append, disk full", 2, -1, -1},
      {"append, size limit", -1, 10, -1},
      {"rewrite, size limit inside the record", -1, 7, 2},
      {"rewrite, size limit before the record", -1, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VirtualConsole vc;
    vc.disk.files["k.dat"] = "aaabbbccc";
    RecordFile f;
    f.Bind(vc.Directory(), "k.dat");
    ASSERT_EQ(f.OpenRecordFile(3), 0);
    vc.disk.write_budget = c.write_budget;
    vc.disk.size_limit = c.size_limit;
    const RunResult r = vc.Run([&] {
      if (c.record < 0) {
        (void)f.AppendRecord("ddd");
      } else {
        (void)f.RewriteRecord(c.record, "ccc", "CCC");
      }
    });
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.exit_code, kDiskWriteError);
    EXPECT_EQ(vc.disk.Bytes("k.dat"), "aaabbbccc");
  }
}

// Another program on the same directory: its own handle on the file.
struct OtherProgram {
  OtherProgram(MemoryDisk& disk, const std::string& name) {
    EXPECT_FALSE(disk.Open(name, /*writable=*/true, &file));
  }
  void Write(uint64_t offset, std::string_view bytes) {
    EXPECT_FALSE(file->WriteAt(offset, bytes.data(), bytes.size()));
  }
  std::unique_ptr<DiskFile> file;
};

TEST(RecordFile, AppendGoesAfterWhatAnotherProgramAddedMeanwhile) {
  VirtualConsole vc;
  vc.disk.files["k.dat"] = "aaabbb";
  RecordFile mine;
  mine.Bind(vc.Directory(), "k.dat");
  ASSERT_EQ(mine.OpenRecordFile(3), 0);
  mine.SeekRecord(mine.RecordCount());  // the end as it was when opened
  OtherProgram other(vc.disk, "k.dat");
  other.Write(6, "ccc");
  EXPECT_TRUE(mine.AppendRecord("ddd"));
  other.Write(12, "eee");
  EXPECT_TRUE(mine.AppendRecord("fff"));
  EXPECT_EQ(vc.disk.Bytes("k.dat"), "aaabbbcccdddeeefff");  // every record of both
  EXPECT_EQ(mine.RecordPosition(), 6);
  // A short tail is not a record: the new one takes its place.
  vc.disk.files["k.dat"] += "g";
  EXPECT_TRUE(mine.AppendRecord("hhh"));
  EXPECT_EQ(vc.disk.Bytes("k.dat"), "aaabbbcccdddeeefffhhh");
}

// On a network file system another machine's writes are not seen through
// this machine's cached copy of the file, even under the lock, until the
// file is refreshed: the append still goes after them, the changed-card
// check sees the card as it now is, and a count includes them.
TEST(RecordFile, AnotherMachinesWritesAreSeenThroughAClientsStaleCopy) {
  VirtualConsole vc;
  vc.Idle(60000).Key('x');
  vc.disk.client_caches = true;
  vc.disk.files["k.dat"] = "aaabbb";
  RecordFile mine;
  mine.Bind(vc.Directory(), "k.dat");
  ASSERT_EQ(mine.OpenRecordFile(3), 0);
  OtherProgram other(vc.disk, "k.dat");
  other.Write(6, "ccc");
  // The copy is stale: what a plain look gives.
  std::unique_ptr<DiskFile> look;
  ASSERT_FALSE(vc.disk.Open("k.dat", /*writable=*/false, &look));
  other.Write(9, "ddd");
  uint64_t size = 0;
  ASSERT_FALSE(look->Size(&size));
  EXPECT_EQ(size, 9u);
  ASSERT_FALSE(look->Refresh());
  ASSERT_FALSE(look->Size(&size));
  EXPECT_EQ(size, 12u);

  EXPECT_TRUE(mine.AppendRecord("eee"));
  EXPECT_EQ(vc.disk.Bytes("k.dat"), "aaabbbcccdddeee");
  other.Write(0, "xxx");
  EXPECT_EQ(mine.RewriteRecord(0, "aaa", "AAA"), RecordFile::Rewrite::kChanged);
  EXPECT_EQ(vc.disk.Bytes("k.dat"), "xxxbbbcccdddeee");
  mine.SeekRecord(0);
  char r[3];
  mine.ReadRecord(r);
  EXPECT_EQ(std::string(r, 3), "xxx");  // shown again as it now is
  other.Write(15, "fff");
  EXPECT_EQ(mine.RecordCount(), 6);
  // Emptied by the other machine: the next card is the first.
  ASSERT_FALSE(other.file->Truncate(0));
  EXPECT_TRUE(mine.AppendRecord("ggg"));
  EXPECT_EQ(vc.disk.Bytes("k.dat"), "ggg");
}

// While another program holds its lock, half its record written, the append
// and the read-ahead wait for it: neither sees nor overwrites half a record.
TEST(RecordFile, AppendAndReadWaitForAnotherProgramsWrite) {
  VirtualConsole vc;
  vc.Idle(60000).Key('x');  // the locks are waited for on the console's clock, no key typed
  vc.disk.files["k.dat"] = "aaa";
  RecordFile mine;
  mine.Bind(vc.Directory(), "k.dat");
  ASSERT_EQ(mine.OpenRecordFile(3), 0);
  OtherProgram other(vc.disk, "k.dat");
  ASSERT_TRUE(other.file->Lock(0, 0, /*exclusive=*/true));
  other.Write(3, "b");
  vc.disk.on_lock_wait = [&] {
    other.Write(4, "bb");
    other.file->Unlock(0, 0);
  };
  EXPECT_TRUE(mine.AppendRecord("ccc"));
  EXPECT_EQ(vc.disk.lock_waits, 1);
  EXPECT_EQ(vc.disk.Bytes("k.dat"), "aaabbbccc");

  // The other program's next record, one byte of it written so far.
  ASSERT_TRUE(other.file->Lock(0, 0, /*exclusive=*/true));
  other.Write(9, "d");
  vc.disk.on_lock_wait = [&] {
    other.Write(10, "dd");
    other.file->Unlock(0, 0);
  };
  RecordFile reader;
  reader.Bind(vc.Directory(), "k.dat");
  ASSERT_EQ(reader.OpenRecordFileForReading(3), 0);
  EXPECT_EQ(reader.RecordCount(), 3);  // whole records only
  reader.SeekRecord(2);
  char r[3];
  reader.ReadRecord(r);  // waits for the lock; the read-ahead then holds all of it
  EXPECT_EQ(vc.disk.lock_waits, 2);
  EXPECT_EQ(std::string(r, 3), "ccc");
  EXPECT_EQ(reader.RecordCount(), 4);
  reader.ReadRecord(r);
  EXPECT_EQ(std::string(r, 3), "ddd");
}

// Another program's import of "bbb" and a cut "cc" after the card "aaa",
// its rollback record made; it still runs while it holds its lock.
void StartImport(MemoryDisk& disk, OtherProgram& importer) {
  ASSERT_TRUE(importer.file->Lock(0, 0, /*exclusive=*/true));
  std::string made;
  ASSERT_FALSE(MakeRollbackRecord(disk, *importer.file, 3, "bbbcc", &made, 3));
  importer.Write(3, "bbbcc");
}

TEST(RecordFile, AHalfDoneImportIsReadAsBeforeAndRolledBackBeforeAWrite) {
  for (const bool append : {true, false}) {
    SCOPED_TRACE(append ? "append" : "rewrite");
    VirtualConsole vc;
    vc.disk.files["k.dat"] = "aaa";
    OtherProgram importer(vc.disk, "k.dat");
    StartImport(vc.disk, importer);
    RecordFile mine;
    mine.Bind(vc.Directory(), "k.dat");
    ASSERT_EQ(mine.OpenRecordFile(3), 0);
    EXPECT_EQ(mine.RecordCount(), 1);  // while the import runs, the file as it was
    importer.file->Unlock(0, 0);       // killed: its lock goes, its record stays
    EXPECT_EQ(vc.disk.Bytes("k.dat"), "aaabbbcc");
    if (append) {
      EXPECT_TRUE(mine.AppendRecord("ddd"));
      EXPECT_EQ(vc.disk.Bytes("k.dat"), "aaaddd");
    } else {
      EXPECT_EQ(mine.RewriteRecord(1, "bbb", "BBB"), RecordFile::Rewrite::kChanged);
      EXPECT_EQ(vc.disk.Bytes("k.dat"), "aaa");
    }
    EXPECT_FALSE(vc.disk.Exists("k.dat.rollback"));
  }
}

TEST(RecordFile, OpeningPutsBackAnImportThatNoLongerRuns) {
  for (const bool for_reading : {true, false}) {
    VirtualConsole vc;
    vc.disk.files["k.dat"] = "aaa";
    OtherProgram importer(vc.disk, "k.dat");
    StartImport(vc.disk, importer);
    importer.file->Unlock(0, 0);
    RecordFile f;
    f.Bind(vc.Directory(), "k.dat");
    ASSERT_EQ(for_reading ? f.OpenRecordFileForReading(3) : f.OpenRecordFile(3), 0);
    EXPECT_EQ(f.RecordCount(), 1);
    EXPECT_EQ(vc.disk.Bytes("k.dat"), "aaa");
    EXPECT_FALSE(vc.disk.Exists("k.dat.rollback"));
  }
}

TEST(RecordFile, RewriteReplacesOnlyTheRecordThatStillHoldsWhatWasRead) {
  VirtualConsole vc;
  vc.Idle(60000).Key('x');  // the lock is waited for on the console's clock, no key typed
  vc.disk.files["k.dat"] = "aaabbbccc";
  RecordFile mine;
  mine.Bind(vc.Directory(), "k.dat");
  ASSERT_EQ(mine.OpenRecordFile(3), 0);
  OtherProgram other(vc.disk, "k.dat");
  other.Write(9, "ddd");  // appended meanwhile: the neighbour is not touched
  EXPECT_EQ(mine.RewriteRecord(1, "bbb", "BBB"), RecordFile::Rewrite::kWritten);
  EXPECT_EQ(mine.RecordPosition(), 2);
  other.Write(0, "xxx");  // changed by the other program since it was read
  EXPECT_EQ(mine.RewriteRecord(0, "aaa", "AAA"), RecordFile::Rewrite::kChanged);
  EXPECT_EQ(vc.disk.Bytes("k.dat"), "xxxBBBcccddd");
  // The other program holds the record's lock: the rewrite waits, then sees
  // the other's change.
  ASSERT_TRUE(other.file->Lock(6, 3, /*exclusive=*/true));
  vc.disk.on_lock_wait = [&] {
    other.Write(6, "yyy");
    other.file->Unlock(6, 3);
  };
  EXPECT_EQ(mine.RewriteRecord(2, "ccc", "CCC"), RecordFile::Rewrite::kChanged);
  EXPECT_EQ(vc.disk.lock_waits, 1);
  EXPECT_EQ(vc.disk.Bytes("k.dat"), "xxxBBByyyddd");
  // Another program's lock on a neighbour does not hold up the rewrite.
  ASSERT_TRUE(other.file->Lock(0, 3, /*exclusive=*/true));
  EXPECT_EQ(mine.RewriteRecord(1, "BBB", "bbb"), RecordFile::Rewrite::kWritten);
  EXPECT_EQ(vc.disk.lock_waits, 1);
  // A record no longer in the file has changed too.
  EXPECT_EQ(mine.RewriteRecord(4, "eee", "EEE"), RecordFile::Rewrite::kChanged);
  EXPECT_EQ(vc.disk.Bytes("k.dat"), "xxxbbbyyyddd");
}

// Removed, or replaced by another file of the name: nothing is written into
// a file that no one can see any more.
TEST(RecordFile, NothingIsWrittenOnceTheNameLeadsElsewhere) {
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "removed");
    VirtualConsole vc;
    vc.disk.files["k.dat"] = "aaa";
    RecordFile mine;
    mine.Bind(vc.Directory(), "k.dat");
    ASSERT_EQ(mine.OpenRecordFile(3), 0);
    ASSERT_FALSE(vc.disk.Remove("k.dat"));
    if (replaced) {
      std::unique_ptr<DiskFile> other;
      ASSERT_FALSE(vc.disk.Create("k.dat", &other));
    }
    EXPECT_FALSE(mine.AppendRecord("bbb"));
    EXPECT_EQ(mine.RewriteRecord(0, "aaa", "AAA"), RecordFile::Rewrite::kGone);
    EXPECT_EQ(vc.disk.Exists("k.dat"), replaced);
    if (replaced) {
      EXPECT_EQ(vc.disk.Bytes("k.dat"), "");
    }
  }
  // Emptied in place (the create command) is the same file: adding goes on.
  VirtualConsole vc;
  vc.disk.files["k.dat"] = "aaa";
  RecordFile mine;
  mine.Bind(vc.Directory(), "k.dat");
  ASSERT_EQ(mine.OpenRecordFile(3), 0);
  RecordFile emptier;
  emptier.Bind(vc.Directory(), "k.dat");
  ASSERT_EQ(emptier.CreateRecordFile(3), 0);
  EXPECT_TRUE(mine.AppendRecord("bbb"));
  EXPECT_EQ(vc.disk.Bytes("k.dat"), "bbb");
}

TEST(RecordFile, PeekedRecordsAreTheRecordsReadOneByOne) {
  // Records of 7 bytes do not line up with the aligned reads ahead; the
  // file ends in a short tail.
  std::string data;
  for (int i = 0; i < 300000; ++i) data += static_cast<char>('a' + i % 26);
  data += "xyz";
  VirtualConsole vc;
  vc.disk.files["big.dat"] = data;
  RecordFile f;
  f.Bind(vc.Directory(), "big.dat");
  ASSERT_EQ(f.OpenRecordFile(7), 0);
  std::string read;
  const char* records = nullptr;
  for (int turn = 0;; ++turn) {
    // Peeking, then one record read on its own, in turn.
    if (turn % 2 == 0) {
      const size_t n = f.PeekRecords(&records);
      if (n == 0) break;
      read.append(records, n * 7);
      f.SkipRecords(n);
    } else if (!f.NoWholeRecordLeft()) {
      char r[7];
      f.ReadRecord(r);
      read.append(r, 7);
    }
  }
  EXPECT_EQ(read, data.substr(0, data.size() / 7 * 7));
  EXPECT_EQ(f.PeekRecords(&records), 0u);
  EXPECT_LE(vc.disk.reads["big.dat"].size(), 2 * (data.size() / (256 * 1024) + 1));
}

// A file on servers is read in ever larger pieces while it is read on, up
// to 4 MiB, each under a lock of its own; a jump back begins small again.
// A local file keeps to 256 KiB.
TEST(RecordFile, ReadsGrowOnServersWhileTheFileIsReadOn) {
  std::string data;
  for (int i = 0; i < 40 * 1024 * 1024 / 95; ++i)
    data += std::string(94, static_cast<char>('a' + i % 26)) + '\n';
  for (const bool on_servers : {false, true}) {
    SCOPED_TRACE(on_servers ? "on servers" : "local");
    VirtualConsole vc;
    vc.disk.client_caches = on_servers;
    vc.disk.files["big.dat"] = data;
    RecordFile f;
    f.Bind(vc.Directory(), "big.dat");
    ASSERT_EQ(f.OpenRecordFile(95), 0);
    const auto read_all = [&] {
      std::string read;
      char r[95];
      while (!f.NoWholeRecordLeft()) {
        f.ReadRecord(r);
        read.append(r, 95);
      }
      return read;
    };
    const auto opened = static_cast<std::ptrdiff_t>(vc.disk.reads["big.dat"].size());
    ASSERT_EQ(read_all(), data);
    const std::vector<size_t> sizes(vc.disk.reads["big.dat"].begin() + opened,
                                    vc.disk.reads["big.dat"].end());
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.front(), 256u * 1024);
    EXPECT_EQ(*std::max_element(sizes.begin(), sizes.end()),
              on_servers ? 4u * 1024 * 1024 : 256u * 1024);
    if (on_servers) {
      EXPECT_LE(sizes.size(), 16u);
    }
    f.SeekRecord(0);
    const size_t before = vc.disk.reads["big.dat"].size();
    char r[95];
    f.ReadRecord(r);
    EXPECT_EQ(vc.disk.reads["big.dat"].size(), before + 1);
    EXPECT_EQ(vc.disk.reads["big.dat"].back(), 256u * 1024);
  }
}

// Parts at once, from a position that is not the first record: each part
// its share of the records, in order, each byte read once; the records under
// one shared lock for the pass; the position after them.
TEST(RecordFile, ReadInParallelGivesEachPartItsRecordsInOrder) {
  std::string data;
  for (int i = 0; i < 2'000'000; ++i) data += static_cast<char>('a' + i % 26);
  struct Case {
    uint64_t count;
    size_t parts;
  };
  for (const Case c : {Case{0, 3}, Case{5, 1}, Case{5, 8}, Case{20'000, 3}, Case{280'000, 15}}) {
    SCOPED_TRACE(testing::Message() << c.count << " records, " << c.parts << " parts");
    VirtualConsole vc;
    vc.disk.files["big.dat"] = data;
    RecordFile f;
    f.Bind(vc.Directory(), "big.dat");
    ASSERT_EQ(f.OpenRecordFile(7), 0);
    f.SeekRecord(3);
    Workers workers(c.parts);
    std::vector<std::string> got(c.parts);
    std::vector<uint64_t> next(c.parts);
    for (size_t p = 0; p < c.parts; ++p) next[p] = c.count * p / c.parts;
    std::atomic<bool> in_order{true}, locked{true};
    const DiskError error = f.ReadInParallel(
        workers, c.parts, c.count, [&](size_t p, uint64_t first, const char* records, size_t n) {
          if (first != next[p]) in_order = false;
          next[p] = first + n;
          got[p].append(records, n * 7);
          if (vc.disk.locks().size() != 1 || vc.disk.locks()[0].exclusive) locked = false;
        });
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(in_order);
    EXPECT_TRUE(locked);
    EXPECT_TRUE(vc.disk.locks().empty());
    for (size_t p = 0; p < c.parts; ++p) {
      const uint64_t begin = c.count * p / c.parts, end = c.count * (p + 1) / c.parts;
      EXPECT_EQ(next[p], end) << p;
      EXPECT_EQ(got[p], data.substr((3 + begin) * 7, (end - begin) * 7)) << p;
    }
    EXPECT_EQ(f.RecordPosition(), 3 + static_cast<int64_t>(c.count));
    uint64_t at = 0;
    for (const size_t n : vc.disk.reads["big.dat"]) at += n;
    EXPECT_EQ(at, c.count * 7);  // each byte read once
  }
}

TEST(RecordFile, AWrittenRecordKeepsTheReadAheadValid) {
  std::string data;
  for (int i = 0; i < 1000; ++i) data += std::string(5, static_cast<char>('a' + i % 26));
  VirtualConsole vc;
  vc.disk.files["r.dat"] = data;
  RecordFile f;
  f.Bind(vc.Directory(), "r.dat");
  ASSERT_EQ(f.OpenRecordFile(5), 0);
  char r[6] = {};
  f.ReadRecord(r);
  const size_t reads = vc.disk.reads["r.dat"].size();
  // Browsing: each record read, then written back changed in its place.
  for (int i = 1; i < 1000; ++i) {
    f.ReadRecord(r);
    ASSERT_EQ(std::string(r, 5), data.substr(5 * i, 5)) << i;
    f.SeekRecord(i);
    f.WriteRecord("12345");
  }
  EXPECT_EQ(vc.disk.reads["r.dat"].size(), reads);
  // A record written back is read back as written, also from the buffer.
  f.SeekRecord(3);
  f.ReadRecord(r);
  EXPECT_STREQ(r, "12345");
  EXPECT_EQ(vc.disk.reads["r.dat"].size(), reads);
  f.SeekRecord(1000);
  f.WriteRecord("zzzzz");
  f.SeekRecord(1000);
  f.ReadRecord(r);
  EXPECT_STREQ(r, "zzzzz");
  EXPECT_EQ(vc.disk.Bytes("r.dat").substr(0, 10), data.substr(0, 5) + "12345");
}

}  // namespace
}  // namespace vimo
