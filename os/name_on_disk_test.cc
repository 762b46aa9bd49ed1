// Names found regardless of the case of their letters, on the real
// directory and on the in-memory disk alike.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "os/cp865.h"
#include "os/disk.h"
#include "os/posix_disk.h"
#include "os/run_error.h"
#include "testing/memory_disk.h"

namespace vimo {
namespace {

// A fresh directory, current while the object lives.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    char dir[] = "/tmp/vimo-names-XXXXXX";
    path_ = ::mkdtemp(dir);
    old_cwd_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(::chdir(path_.c_str()), 0);
  }
  ~ScratchDirectory() {
    EXPECT_EQ(::fchdir(old_cwd_), 0);
    ::close(old_cwd_);
    EXPECT_EQ(std::system(("rm -rf '" + path_ + "'").c_str()), 0);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // Writes the file `name` (UTF-8, as the file system spells it).
  static void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int old_cwd_ = -1;
};

// The files of a directory (UTF-8), a typed name, and the file that stands
// for it ("" for none: the typed name is used as it is).
struct NameCase {
  std::vector<std::string> files;
  std::string typed;
  std::string used;
};

const NameCase kNameCases[] = {
    {{"KUNDER.DAT"}, "kunder.dat", "KUNDER.DAT"},
    {{"kunder.dat"}, "KUNDER.DAT", "kunder.dat"},
    {{"KUNDER.DAT"}, "KUNDER.DAT", "KUNDER.DAT"},
    {{"KUNDER.DAT", "kunder.dat"}, "kunder.dat", "kunder.dat"},  // the exact name wins
    {{"KUNDER.DAT", "Kunder.dat"}, "KUNDER.DAT", "KUNDER.DAT"},
    // Several variants and no exact name: the first in byte order.
    {{"kUNDER.DAT", "Kunder.dat", "KUNDER.dat"}, "kunder.dat", "KUNDER.dat"},
    {{"ÆBLE.DAT", "SØ.DAT", "ÅÜÉÄÖÇÑ.DAT"}, "æble.dat", "ÆBLE.DAT"},
    {{"ÆBLE.DAT", "SØ.DAT", "ÅÜÉÄÖÇÑ.DAT"}, "sø.dat", "SØ.DAT"},
    {{"ÆBLE.DAT", "SØ.DAT", "ÅÜÉÄÖÇÑ.DAT"}, "åüéäöçñ.dat", "ÅÜÉÄÖÇÑ.DAT"},
    {{"DESIGN.001", "DESIGN.002", "DESIGN.003"}, "design.002", "DESIGN.002"},
    {{"DESIGN.001", "DESIGN.003"}, "design.002", ""},
    {{"kunder.dat.bak", "xkunder.dat", "KUNDER.TXT", "À.DAT"}, "kunder.dat", ""},
    {{"À.DAT"}, "à.dat", ""},  // à has no capital in code page 865
    {{}, "kunder.dat", ""},
};

std::set<std::string> Cp865Names(const std::vector<std::string>& utf8) {
  std::set<std::string> names;
  for (const std::string& name : utf8) names.insert(FileNameToCp865(name));
  return names;
}

std::set<std::string> Listed(Disk& disk) {
  const std::vector<std::string> names = disk.List();
  return {names.begin(), names.end()};
}

// Open, Rename, Create and Remove with the typed name all reach the file
// that stands for it, and no other file is made.
void CheckNameCase(Disk& disk, const NameCase& c) {
  SCOPED_TRACE("typed " + c.typed);
  const std::string typed = Utf8ToCp865(c.typed);
  const std::string used = c.used.empty() ? typed : FileNameToCp865(c.used);
  EXPECT_EQ(disk.NameOnDisk(typed), used);

  std::unique_ptr<DiskFile> file;
  const DiskError opened = disk.Open(typed, /*writable=*/true, &file);
  if (c.used.empty()) {
    EXPECT_EQ(opened, kFileNotFound);
  } else {
    ASSERT_FALSE(opened);
    char bytes[32];
    size_t got = 0;
    ASSERT_FALSE(file->ReadAt(0, bytes, sizeof bytes, &got));
    EXPECT_EQ(std::string(bytes, got), c.used);  // each file holds its own name
    ASSERT_FALSE(file->Close());
  }

  std::set<std::string> expected = Cp865Names(c.files);
  expected.insert(used);
  std::string draft;
  ASSERT_FALSE(disk.CreateTemporary("draft", &draft, &file));
  ASSERT_FALSE(file->WriteAt(0, "new", 3));
  ASSERT_FALSE(disk.Rename(draft, typed));
  ASSERT_FALSE(file->Close());
  EXPECT_EQ(Listed(disk), expected);
  ASSERT_FALSE(disk.Open(used, /*writable=*/false, &file));
  uint64_t size = 0;
  ASSERT_FALSE(file->Size(&size));
  EXPECT_EQ(size, 3u);
  ASSERT_FALSE(file->Close());

  ASSERT_FALSE(disk.Create(typed, &file));
  ASSERT_FALSE(file->Close());
  EXPECT_EQ(Listed(disk), expected);
  ASSERT_FALSE(disk.Open(used, /*writable=*/false, &file));
  ASSERT_FALSE(file->Size(&size));
  EXPECT_EQ(size, 0u);
  ASSERT_FALSE(file->Close());

  ASSERT_FALSE(disk.Remove(typed));
  expected.erase(used);
  EXPECT_EQ(Listed(disk), expected);
}

TEST(NameOnDisk, MemoryDiskFindsNamesRegardlessOfCase) {
  for (const NameCase& c : kNameCases) {
    MemoryDisk disk;
    bool spelt = true;  // the in-memory disk holds code page 865 names only
    for (const std::string& name : c.files) {
      spelt = spelt && Cp865ToUtf8(FileNameToCp865(name)) == name;
      disk.files[FileNameToCp865(name)] = name;
    }
    if (spelt) CheckNameCase(disk, c);
  }
}

TEST(NameOnDisk, PosixDiskFindsNamesRegardlessOfCase) {
  for (const NameCase& c : kNameCases) {
    const ScratchDirectory dir;
    for (const std::string& name : c.files) ScratchDirectory::Put(name, name);
    PosixDisk disk;
    CheckNameCase(disk, c);
  }
}

// Only regular files stand in for a name of another case, and only names
// that code page 865 spells: "?" is no wildcard for a letter it lacks.
TEST(NameOnDisk, PosixDiskTakesOnlyRegularFilesItCanName) {
  const ScratchDirectory dir;
  ASSERT_EQ(::mkdir("KUNDER.DAT", 0755), 0);
  ScratchDirectory::Put("Ő.DAT", "");
  ASSERT_EQ(::symlink("Ő.DAT", "LINK.DAT"), 0);
  PosixDisk disk;
  EXPECT_EQ(disk.NameOnDisk("kunder.dat"), "kunder.dat");
  EXPECT_EQ(disk.NameOnDisk("?.dat"), "?.dat");
  EXPECT_EQ(disk.NameOnDisk("?.DAT"), "?.DAT");
  EXPECT_EQ(disk.NameOnDisk("link.dat"), "LINK.DAT");  // a link to a file beside it
  EXPECT_EQ(disk.NameOnDisk("a/b"), "a/b");
}

// A name in code page 865's own bytes, as unzip -O CP865 leaves a DOS
// archive's: found as the typed name's spelling in those bytes after its
// UTF-8 spelling and before the case variants, listed as those bytes show,
// and kept: no UTF-8 twin is ever made of it.
TEST(NameOnDisk, PosixDiskFindsANameInCodePage865sOwnBytes) {
  const std::string own =
      "K\x9D"
      "BER.DAT";                   // KØBER.DAT in code page 865
  const std::string& typed = own;  // what typing KØBER.DAT gives
  for (const bool twin : {false, true}) {
    SCOPED_TRACE(twin ? "beside a UTF-8 KØBER.DAT" : "alone");
    const ScratchDirectory dir;
    ScratchDirectory::Put(own, "own");
    if (twin) ScratchDirectory::Put("KØBER.DAT", "utf8");
    ScratchDirectory::Put("køber.dat.bak", "");
    PosixDisk disk;
    const std::string expected = twin ? "utf8" : "own";
    for (const std::string& name : {typed, Utf8ToCp865("køber.dat"), Utf8ToCp865("Køber.Dat")}) {
      SCOPED_TRACE(Cp865ToUtf8(name));
      EXPECT_EQ(disk.SpellingOnDisk(name), twin ? "KØBER.DAT" : own);
      std::unique_ptr<DiskFile> file;
      ASSERT_FALSE(disk.Open(name, /*writable=*/true, &file));
      char bytes[8];
      size_t got = 0;
      ASSERT_FALSE(file->ReadAt(0, bytes, sizeof bytes, &got));
      EXPECT_EQ(std::string(bytes, got), expected);
      EXPECT_EQ(file->SpeltName(), twin ? "KØBER.DAT" : own);
    }
    std::vector<Disk::Entry> entries = disk.Entries();
    ASSERT_EQ(entries.size(), twin ? 3u : 2u);
    EXPECT_EQ(entries[0].name, own);         // decoded: Ø is 0x9D either way
    EXPECT_EQ(entries[0].own_bytes, !twin);  // UTF-8 first
    if (twin) {
      EXPECT_EQ(entries[1].name, own);
      EXPECT_TRUE(entries[1].own_bytes);
    }
    EXPECT_EQ(disk.List().front(), own);
  }
  // Alone, it keeps its name whatever is done to it.
  const ScratchDirectory dir;
  ScratchDirectory::Put(own, "own");
  PosixDisk disk;
  std::unique_ptr<DiskFile> file;
  bool created = true;
  ASSERT_FALSE(disk.OpenOrCreate(Utf8ToCp865("KØBER.dat"), &file, &created));
  EXPECT_FALSE(created);
  ASSERT_FALSE(file->WriteAt(3, "+", 1));
  ASSERT_FALSE(disk.Create(typed, &file));
  std::string draft;
  ASSERT_FALSE(disk.CreateTemporary("draft", &draft, &file));
  ASSERT_FALSE(file->WriteAt(0, "new", 3));
  ASSERT_FALSE(disk.Rename(draft, Utf8ToCp865("køber.dat")));
  ASSERT_FALSE(file->Close());
  std::set<std::string> names;
  for (const Disk::Entry& entry : disk.Entries()) names.insert(entry.name);
  EXPECT_EQ(names, std::set<std::string>{own});
  EXPECT_EQ(disk.KindOf(own), EntryKind::kRegular);
  EXPECT_EQ(disk.KindOf("KØBER.DAT"), EntryKind::kNone);
  ASSERT_FALSE(disk.Remove(Utf8ToCp865("køber.dat")));
  EXPECT_EQ(disk.KindOf(own), EntryKind::kNone);
}

// A disk made for another directory (a card file path of vimo-csv's
// command line) finds its names regardless of case there, not here.
TEST(NameOnDisk, ADiskOfAnotherDirectoryLooksThere) {
  const ScratchDirectory dir;
  ASSERT_EQ(::mkdir("sub", 0755), 0);
  ScratchDirectory::Put("sub/KUNDER.DAT", "kort");
  ScratchDirectory::Put("DESIGN.002", "");
  for (const std::string& directory :
       {std::string("sub"), std::string("./sub/"), dir.path() + "/sub"}) {
    SCOPED_TRACE(directory);
    PosixDisk disk(directory);
    EXPECT_EQ(disk.NameOnDisk("kunder.dat"), "KUNDER.DAT");
    EXPECT_EQ(disk.NameOnDisk("design.002"), "design.002");
    std::unique_ptr<DiskFile> file;
    ASSERT_FALSE(disk.Open("Kunder.Dat", /*writable=*/false, &file));
    uint64_t size = 0;
    EXPECT_FALSE(file->Size(&size));
    EXPECT_EQ(size, 4u);
  }
}

}  // namespace
}  // namespace vimo
