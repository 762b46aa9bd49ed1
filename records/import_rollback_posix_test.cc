// The rollback record on the real disk: the ways a user puts a card file
// back (cp over it, rm and cp, mv over it), names in code page 865's own
// bytes and names too long for ".rollback", and links under the record's
// name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "os/posix_disk.h"
#include "os/run_error.h"
#include "records/import_rollback.h"

namespace vimo {
namespace {

std::string Card(const std::string& name) {
  std::string card(kCardSize, '\0');
  card[0] = static_cast<char>(name.size());
  card.replace(1, name.size(), name);
  return card;
}

const std::string kBefore = Card("Anne") + Card("Bo");
const std::string kImported = Card("i1") + Card("i2") + Card("i3");
const std::string kBackup = kBefore + Card("Cecilie") + Card("Dan") + Card("Eva");

// A fresh directory, current for the scope, and a disk of it.
class Directory {
 public:
  Directory() {
    char dir[] = "/tmp/vimo-rollback-XXXXXX";
    root_ = ::mkdtemp(dir);
    old_cwd_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(::chdir(root_.c_str()), 0);
    disk = std::make_unique<PosixDisk>();
  }
  ~Directory() {
    disk.reset();
    EXPECT_EQ(::fchdir(old_cwd_), 0);
    ::close(old_cwd_);
    EXPECT_EQ(std::system(("rm -rf '" + root_ + "'").c_str()), 0);
  }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  // Writes `bytes` as `name` (as the file system spells it), in place as cp
  // does: an existing file is emptied and keeps its inode.
  static void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static bool Exists(const std::string& name) {
    struct stat st;
    return ::lstat(name.c_str(), &st) == 0;
  }
  // An import into `name` (code page 865) killed after its cards.
  void KilledImport(const std::string& name) {
    std::unique_ptr<DiskFile> file;
    ASSERT_FALSE(disk->Open(name, /*writable=*/true, &file));
    std::string made;
    uint64_t size = 0;
    ASSERT_FALSE(file->Size(&size));
    ASSERT_FALSE(MakeRollbackRecord(*disk, *file, size, kImported, &made));
    ASSERT_FALSE(file->WriteAt(size, kImported.data(), kImported.size()));
  }
  // The next writer of `name`.
  RollbackTrouble Writer(const std::string& name) {
    std::unique_ptr<DiskFile> file;
    EXPECT_FALSE(disk->Open(name, /*writable=*/true, &file));
    RollbackTrouble trouble;
    if (file) (void)RollBackInterruptedImport(*disk, name, *file, &trouble);
    return trouble;
  }

  std::unique_ptr<PosixDisk> disk;

 private:
  std::string root_;
  int old_cwd_ = -1;
};

TEST(ImportRollbackOnPosixDisk, ABackupPutBackIsNeverCut) {
  const struct {
    const char* what;
    std::function<void()> put_back;
  } cases[] = {
      {"cp over it", [] { Directory::Put("k.dat", kBackup); }},
      {"rm and cp",
       [] {
         ASSERT_EQ(::unlink("k.dat"), 0);
         Directory::Put("k.dat", kBackup);
       }},
      {"mv of another over it",
       [] {
         Directory::Put("backup.dat", kBackup);
         ASSERT_EQ(::rename("backup.dat", "k.dat"), 0);
       }},
      {"a backup of the cards before, then a card typed that the import began with",
       [] { Directory::Put("k.dat", kBefore); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Directory dir;
    Directory::Put("k.dat", kBefore);
    dir.KilledImport("k.dat");
    c.put_back();
    const std::string put_back = Directory::Read("k.dat");
    EXPECT_FALSE(dir.Writer("k.dat"));
    EXPECT_EQ(Directory::Read("k.dat"), put_back);
    EXPECT_FALSE(Directory::Exists("k.dat.rollback"));
    // The writer then writes what was typed; no record is left to cut it.
    std::ofstream("k.dat", std::ios::binary | std::ios::app) << Card("i1");
    EXPECT_FALSE(dir.Writer("k.dat"));
    EXPECT_EQ(Directory::Read("k.dat"), put_back + Card("i1"));
  }
}

TEST(ImportRollbackOnPosixDisk, TheFileTheImportLeftIsCutBack) {
  Directory dir;
  Directory::Put("k.dat", kBefore);
  dir.KilledImport("k.dat");
  EXPECT_FALSE(dir.Writer("k.dat"));
  EXPECT_EQ(Directory::Read("k.dat"), kBefore);
  EXPECT_FALSE(Directory::Exists("k.dat.rollback"));
}

// A DOS archive's name in its own bytes keeps them: its record is those
// bytes and ".rollback".
TEST(ImportRollbackOnPosixDisk, ANameInCodePage865sOwnBytesHasItsRecordBesideIt) {
  Directory dir;
  const std::string own =
      "K\x9D"
      "BER.DAT";
  Directory::Put(own, kBefore);
  dir.KilledImport(own);
  EXPECT_TRUE(Directory::Exists(own + ".rollback"));
  EXPECT_FALSE(Directory::Exists("KØBER.DAT.rollback"));
  EXPECT_EQ(RollbackRecordName(*dir.disk, own), own + ".rollback");
  EXPECT_FALSE(dir.Writer(own));
  EXPECT_EQ(Directory::Read(own), kBefore);
  EXPECT_FALSE(Directory::Exists(own + ".rollback"));
}

TEST(ImportRollbackOnPosixDisk, ANameTooLongForTheSuffixGetsARecordThatFits) {
  for (const size_t length : {size_t{246}, size_t{247}, size_t{255}}) {
    SCOPED_TRACE(length);
    Directory dir;
    const std::string name = std::string(length - 4, 'k') + ".dat";
    Directory::Put(name, kBefore);
    dir.KilledImport(name);
    const std::string record = RollbackRecordSpelling(name);
    EXPECT_TRUE(Directory::Exists(record));
    EXPECT_EQ(record == name + ".rollback", length == 246);
    EXPECT_FALSE(dir.Writer(name));
    EXPECT_EQ(Directory::Read(name), kBefore);
    EXPECT_FALSE(Directory::Exists(record));
  }
}

// A link under the record's name is never followed: no import makes its
// record through it (a dangling one would create its target), a reader
// reads past it, a writer is told.
TEST(ImportRollbackOnPosixDisk, ALinkUnderTheRecordsNameIsNeverFollowed) {
  for (const char* target : {"nowhere", "other.txt", "/tmp/vimo-rollback-outside-none"}) {
    SCOPED_TRACE(target);
    Directory dir;
    Directory::Put("k.dat", kBefore);
    Directory::Put("other.txt", "other");
    ASSERT_EQ(::symlink(target, "k.dat.rollback"), 0);
    std::unique_ptr<DiskFile> file;
    ASSERT_FALSE(dir.disk->Open("k.dat", /*writable=*/true, &file));
    std::string made;
    RollbackTrouble trouble;
    EXPECT_EQ(
        MakeRollbackRecord(*dir.disk, *file, kBefore.size(), kImported, &made, kCardSize, &trouble),
        kFileAccessDenied);
    EXPECT_EQ(trouble.kind, RollbackTrouble::Kind::kNotAFile);
    EXPECT_EQ(trouble.entry, EntryKind::kLink);
    EXPECT_FALSE(Directory::Exists("nowhere"));
    EXPECT_FALSE(Directory::Exists("/tmp/vimo-rollback-outside-none"));
    EXPECT_EQ(Directory::Read("other.txt"), "other");
    uint64_t readable = 0;
    ASSERT_FALSE(ReadableLength(*dir.disk, "k.dat", *file, &readable));
    EXPECT_EQ(readable, UINT64_MAX);
    EXPECT_EQ(dir.Writer("k.dat").kind, RollbackTrouble::Kind::kNotAFile);
    EXPECT_TRUE(Directory::Exists("k.dat.rollback"));
  }
}

}  // namespace
}  // namespace vimo
