#include "testing/memory_disk.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace vimo {
namespace {

using Files = std::map<std::string, std::string>;

// Every disk a power cut may leave now, each once.
std::set<Files> Outcomes(MemoryDisk& disk) {
  // The set folds outcomes with equal files into one, so a test compares what may be left and not
  // how many numbers lead to it.
  std::set<Files> all;
  for (size_t n = 0; n < disk.PowerCutOutcomes(); ++n) all.insert(disk.FilesAfterPowerCut(n));
  return all;
}

// As on a POSIX file system: a file removed or renamed while open lives on
// for its handles, nothing finds it by its old name, and a new file takes a
// freed inode (with reuse_inodes) only once nothing holds it, with a new
// generation (unless no_generations).
TEST(MemoryDisk, FilesLiveOnForTheirHandlesAndInodesAreReused) {
  MemoryDisk disk;
  disk.reuse_inodes = true;
  disk.files["k.dat"] = "aaa";
  std::unique_ptr<DiskFile> held;
  ASSERT_FALSE(disk.Open("k.dat", /*writable=*/true, &held));
  uint64_t device = 0, inode = 0;
  uint32_t generation = 0;
  ASSERT_FALSE(held->Identity(&device, &inode));
  ASSERT_TRUE(held->Generation(&generation));
  ASSERT_FALSE(disk.Remove("k.dat"));
  EXPECT_FALSE(held->StillNamed());
  ASSERT_FALSE(held->WriteAt(3, "b", 1));
  char bytes[8];
  size_t got = 0;
  ASSERT_FALSE(held->ReadAt(0, bytes, sizeof bytes, &got));
  EXPECT_EQ(std::string(bytes, got), "aaab");
  disk.files["k.dat"] = "new";
  EXPECT_NE(disk.FileId("k.dat"), inode);  // still held: not free
  ASSERT_FALSE(disk.Remove("k.dat"));
  held.reset();
  disk.files["k.dat"] = "newer";
  EXPECT_EQ(disk.FileId("k.dat"), inode);
  std::unique_ptr<DiskFile> again;
  ASSERT_FALSE(disk.Open("k.dat", /*writable=*/false, &again));
  uint32_t new_generation = 0;
  ASSERT_TRUE(again->Generation(&new_generation));
  EXPECT_NE(new_generation, generation);
  disk.no_generations = true;
  EXPECT_FALSE(again->Generation(&new_generation));

  // Renamed away, it is written where it now is.
  std::unique_ptr<DiskFile> writer;
  ASSERT_FALSE(disk.Open("k.dat", /*writable=*/true, &writer));
  ASSERT_FALSE(disk.Rename("k.dat", "moved.dat"));
  EXPECT_FALSE(writer->StillNamed());
  ASSERT_FALSE(writer->WriteAt(0, "N", 1));
  EXPECT_EQ(disk.Bytes("moved.dat"), "Newer");
}

TEST(MemoryDiskPowerCut, WritesNotSyncedAreKeptLostOrCut) {
  MemoryDisk disk;
  disk.files["k.dat"] = "aaa";  // put there by the test: synced
  std::unique_ptr<DiskFile> file;
  ASSERT_FALSE(disk.Open("k.dat", /*writable=*/true, &file));
  EXPECT_EQ(disk.PowerCutOutcomes(), 1u);
  ASSERT_FALSE(file->WriteAt(3, "bcd", 3));
  ASSERT_FALSE(file->WriteAt(1, "X", 1));
  // The three-byte write may be cut after 0, 1, 2 or 3 bytes. "aXa" is not in the list: the later
  // write is kept only on top of the whole earlier one.
  EXPECT_EQ(Outcomes(disk), (std::set<Files>{{{"k.dat", "aaa"}},
                                             {{"k.dat", "aaab"}},
                                             {{"k.dat", "aaabc"}},
                                             {{"k.dat", "aaabcd"}},
                                             {{"k.dat", "aXabcd"}}}));
  // Outcome 0 is the last synced state and the highest number the state with nothing lost.
  EXPECT_EQ(disk.FilesAfterPowerCut(0), (Files{{"k.dat", "aaa"}}));
  EXPECT_EQ(disk.FilesAfterPowerCut(disk.PowerCutOutcomes() - 1), (Files{{"k.dat", "aXabcd"}}));
  ASSERT_FALSE(file->Sync());
  EXPECT_EQ(Outcomes(disk), (std::set<Files>{{{"k.dat", "aXabcd"}}}));
  // A truncation is kept or lost whole; so is emptying by Create.
  ASSERT_FALSE(file->Truncate(2));
  std::unique_ptr<DiskFile> emptied;
  ASSERT_FALSE(disk.Create("k.dat", &emptied));
  // The two changes are lost from the newest back: neither kept, the truncation alone, or both.
  EXPECT_EQ(Outcomes(disk),
            (std::set<Files>{{{"k.dat", "aXabcd"}}, {{"k.dat", "aX"}}, {{"k.dat", ""}}}));
  // Counts the one Sync above; Truncate and Create add nothing to it.
  EXPECT_EQ(disk.syncs["k.dat"], 1);
}

TEST(MemoryDiskPowerCut, NamesNotSyncedMayBeUndone) {
  MemoryDisk disk;
  disk.files["design.001"] = "old";
  // A draft written and synced, renamed over the old file; the directory
  // not yet synced.
  std::string draft;
  std::unique_ptr<DiskFile> file;
  ASSERT_FALSE(disk.CreateTemporary(".d.tmp", &draft, &file));
  ASSERT_FALSE(file->WriteAt(0, "new", 3));
  ASSERT_FALSE(file->Sync());
  ASSERT_FALSE(disk.Rename(draft, "design.001"));
  // The new name and the rename are two steps: neither, the first alone, or both. The draft never
  // shows up empty or cut, since its contents were synced before.
  EXPECT_EQ(Outcomes(disk), (std::set<Files>{{{"design.001", "old"}},
                                             {{"design.001", "old"}, {draft, "new"}},
                                             {{"design.001", "new"}}}));
  ASSERT_FALSE(disk.SyncDirectory());
  EXPECT_EQ(Outcomes(disk), (std::set<Files>{{{"design.001", "new"}}}));
  EXPECT_EQ(disk.directory_syncs, 1);

  // A file created and synced, then removed: gone, there empty, there whole.
  std::unique_ptr<DiskFile> made;
  ASSERT_FALSE(disk.Create("k.dat", &made));
  ASSERT_FALSE(made->WriteAt(0, "ab", 2));
  ASSERT_FALSE(made->Sync());
  ASSERT_FALSE(disk.Remove("k.dat"));
  ASSERT_FALSE(disk.Remove("design.001"));
  // Before the Create and after the Remove of "k.dat" the directory holds the same files, so the
  // set folds these two. The empty directory needs both removals kept.
  EXPECT_EQ(
      Outcomes(disk),
      (std::set<Files>{{{"design.001", "new"}}, {{"design.001", "new"}, {"k.dat", "ab"}}, {}}));
}

TEST(MemoryDiskPowerCut, APowerCutLeavesOneOutcomeAndKillsTheHandles) {
  MemoryDisk disk;
  disk.files["k.dat"] = "aaa";
  std::unique_ptr<DiskFile> file;
  ASSERT_FALSE(disk.Open("k.dat", /*writable=*/true, &file));
  ASSERT_EQ(file->TryLock(0, 0, /*exclusive=*/true), TryLockResult::kHeld);
  ASSERT_FALSE(file->WriteAt(3, "bbb", 3));
  int changes = 0;
  disk.on_change = [&] { ++changes; };
  ASSERT_FALSE(file->WriteAt(6, "ccc", 3));
  EXPECT_EQ(changes, 1);
  const size_t n = disk.PowerCutOutcome(7);
  ASSERT_LT(n, disk.PowerCutOutcomes());
  // Taken before the cut, to have something to compare the real cut with.
  const Files after = disk.FilesAfterPowerCut(n);
  disk.PowerCut(n);
  EXPECT_EQ(disk.files, after);
  // What survived counts as synced, so a second cut has nothing left to lose.
  EXPECT_EQ(disk.PowerCutOutcomes(), 1u);
  EXPECT_EQ(disk.open_files(), 0);
  EXPECT_EQ(file->WriteAt(0, "x", 1), kFileNotFound);
  EXPECT_EQ(file->Sync(), kFileNotFound);
  std::unique_ptr<DiskFile> again;
  ASSERT_FALSE(disk.Open("k.dat", /*writable=*/true, &again));
  // The first handle held this lock and its object still exists; the cut itself must have released
  // it.
  EXPECT_EQ(again->TryLock(0, 0, /*exclusive=*/true), TryLockResult::kHeld);
  // Dropping the dead handle must not lower the count, which now stands for `again` alone.
  file.reset();
  EXPECT_EQ(disk.open_files(), 1);
}

}  // namespace
}  // namespace vimo
