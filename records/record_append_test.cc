/*
 * Runs AppendRecords on an in-memory disk and checks the returned error, the bytes left and the
 * reported offset together. A table covers a writable file, with disk faults set once it is open;
 * a second test covers a handle opened for reading only.
 */
#include "records/record_append.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "os/run_error.h"
#include "testing/memory_disk.h"

namespace vimo {
namespace {

// Records of 3 bytes: whole or not at all, after the last whole record.
TEST(AppendRecords, AddsWholeRecordsOrNothing) {
  const struct {
    const char* what;
    std::string before;
    std::string records;
    bool sync;
    // -1 sets no limit. A budget of 4 stops "bbbccc" after "bbbc", and the file is cut back from 7
    // bytes to 3.
    int64_t write_budget, size_limit;
    bool fail_syncs;
    DiskError error;
    // A short tail is lost even when the write fails: "aaab" ends as "aaa".
    std::string after;
    // Set before anything is written, so failures and empty batches report it too: 4 - 4 % 3 = 3.
    uint64_t at;
  } cases[] = {
      {"to an empty file", "", "abc", true, -1, -1, false, {}, "abc", 0},
      {"a batch", "aaa", "bbbcccddd", false, -1, -1, false, {}, "aaabbbcccddd", 3},
      {"a short tail goes", "aaab", "ccc", true, -1, -1, false, {}, "aaaccc", 3},
      {"no records change nothing", "aaab", "", true, -1, -1, false, {}, "aaab", 3},
      {"disk full inside the batch", "aaa", "bbbccc", true, 4, -1, false, kDiskWriteError, "aaa",
       3},
      {"disk full, a short tail", "aaab", "ccc", false, 1, -1, false, kDiskWriteError, "aaa", 3},
      {"size limit inside a record", "aaa", "bbbccc", true, -1, 8, false, kDiskWriteError, "aaa",
       3},
      {"the sync fails", "aaa", "bbb", true, -1, -1, true, kDiskWriteError, "aaa", 3},
      {"unsynced, a failing sync is not asked", "aaa", "bbb", false, -1, -1, true, {}, "aaabbb", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDisk disk;
    disk.files["k.dat"] = c.before;
    std::unique_ptr<DiskFile> file;
    ASSERT_FALSE(disk.Open("k.dat", /*writable=*/true, &file));
    disk.write_budget = c.write_budget;
    disk.size_limit = c.size_limit;
    disk.fail_syncs = c.fail_syncs;
    // No case expects 99, so an offset left unset would show.
    uint64_t at = 99;
    EXPECT_EQ(AppendRecords(*file, c.records.data(), c.records.size() / 3, 3, c.sync, &at),
              c.error);
    EXPECT_EQ(disk.Bytes("k.dat"), c.after);
    EXPECT_EQ(at, c.at);
    // A full disk returns before the sync, so none is counted.
    const bool synced = c.sync && !c.records.empty() && !c.fail_syncs && c.error == 0;
    EXPECT_EQ(disk.syncs["k.dat"], synced ? 1 : 0);
  }
}

TEST(AppendRecords, AFileThatCannotBeWrittenIsNotChanged) {
  MemoryDisk disk;
  disk.files["k.dat"] = "aaa";
  std::unique_ptr<DiskFile> file;
  ASSERT_FALSE(disk.Open("k.dat", /*writable=*/false, &file));
  // The write's own error comes back unchanged, and at 3 bytes there is nothing to cut back.
  EXPECT_EQ(AppendRecords(*file, "bbb", 1, 3, /*sync=*/true), kFileAccessDenied);
  EXPECT_EQ(disk.Bytes("k.dat"), "aaa");
}

}  // namespace
}  // namespace vimo
