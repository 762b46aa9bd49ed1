#include "os/posix_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "os/run_error.h"

namespace vimo {
namespace {

// A fresh directory `work` to start in, beside a directory `outside` that
// no name may reach.
class PosixDiskTest : public ::testing::Test {
 protected:
  PosixDiskTest() {
    char dir[] = "/tmp/vimo-disk-XXXXXX";
    root_ = mkdtemp(dir);
    ::mkdir((root_ + "/work").c_str(), 0755);
    ::mkdir((root_ + "/outside").c_str(), 0755);
    old_cwd_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(::chdir((root_ + "/work").c_str()), 0);
    disk_ = std::make_unique<PosixDisk>();
  }
  ~PosixDiskTest() override {
    PosixDisk::ResolveWithoutOpenat2(false);
    disk_.reset();
    EXPECT_EQ(::fchdir(old_cwd_), 0);
    ::close(old_cwd_);
    EXPECT_EQ(std::system(("rm -rf '" + root_ + "'").c_str()), 0);
  }

  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& name) const {
    struct stat st;
    return ::lstat(Path(name).c_str(), &st) == 0;
  }
  void Link(const std::string& name, const std::string& target) {
    ASSERT_EQ(::symlink(target.c_str(), Path("work/" + name).c_str()), 0);
  }

  std::string root_;
  int old_cwd_ = -1;
  std::unique_ptr<PosixDisk> disk_;
};

// A link that stays in the directory works; one that leads out of it, or
// dangles out of it, is "not found" and nothing outside is read, written or
// created.
TEST_F(PosixDiskTest, LinksWorkOnlyInsideTheDirectory) {
  Put("work/target.dat", "inside");
  Put("outside/secret.dat", "outside");
  Link("in.dat", "target.dat");
  Link("up.dat", "../outside/secret.dat");
  Link("abs.dat", Path("outside/secret.dat"));
  Link("loop.dat", "../work/target.dat");  // out and back in: still out
  Link("dangling_in.dat", "made.dat");
  Link("dangling_out.dat", "../outside/made.dat");

  std::unique_ptr<DiskFile> file;
  ASSERT_FALSE(disk_->Open("in.dat", /*writable=*/true, &file));
  ASSERT_FALSE(file->WriteAt(0, "INSIDE", 6));
  EXPECT_TRUE(file->StillNamed());
  file.reset();
  EXPECT_EQ(Read("work/target.dat"), "INSIDE");

  for (const char* name : {"up.dat", "abs.dat", "loop.dat", "dangling_out.dat"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(disk_->Open(name, /*writable=*/true, &file), kPathNotFound);
    EXPECT_EQ(disk_->Open(name, /*writable=*/false, &file), kPathNotFound);
    EXPECT_EQ(disk_->Create(name, &file), kPathNotFound);
  }
  EXPECT_EQ(Read("outside/secret.dat"), "outside");
  EXPECT_FALSE(Exists("outside/made.dat"));

  ASSERT_FALSE(disk_->Create("dangling_in.dat", &file));
  file.reset();
  EXPECT_TRUE(Exists("work/made.dat"));

  // The list holds what opens; removing a link removes the link only.
  const std::vector<std::string> names = disk_->List();
  EXPECT_EQ(names,
            (std::vector<std::string>{"dangling_in.dat", "in.dat", "made.dat", "target.dat"}));
  EXPECT_FALSE(disk_->Remove("up.dat"));
  EXPECT_FALSE(Exists("work/up.dat"));
  EXPECT_EQ(Read("outside/secret.dat"), "outside");
}

// Where the kernel cannot resolve beneath a directory, no link is followed:
// one that stays inside is refused too, and the plain files still work.
TEST_F(PosixDiskTest, WithoutOpenat2EveryLinkIsRefused) {
  Put("work/target.dat", "inside");
  Put("outside/secret.dat", "outside");
  Link("in.dat", "target.dat");
  Link("up.dat", "../outside/secret.dat");
  Link("dangling_out.dat", "../outside/made.dat");
  PosixDisk::ResolveWithoutOpenat2(true);
  std::unique_ptr<DiskFile> file;
  for (const char* name : {"in.dat", "up.dat", "dangling_out.dat"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(disk_->Open(name, /*writable=*/true, &file), kPathNotFound);
    EXPECT_EQ(disk_->Create(name, &file), kPathNotFound);
  }
  EXPECT_FALSE(Exists("outside/made.dat"));
  EXPECT_EQ(disk_->List(), std::vector<std::string>{"target.dat"});
  ASSERT_FALSE(disk_->Open("target.dat", /*writable=*/true, &file));
  EXPECT_TRUE(file->StillNamed());
  ASSERT_FALSE(disk_->Create("new.dat", &file));
  std::string draft;
  ASSERT_FALSE(disk_->CreateTemporary(".design.001.tmp", &draft, &file));
  EXPECT_EQ(Read("outside/secret.dat"), "outside");
  EXPECT_TRUE(Exists("work/" + draft));
}

// Names stay those of the directory the disk was made in.
TEST_F(PosixDiskTest, NamesStayInTheStartDirectory) {
  ASSERT_EQ(::chdir(Path("outside").c_str()), 0);
  std::unique_ptr<DiskFile> file;
  ASSERT_FALSE(disk_->Create("k.dat", &file));
  file.reset();
  EXPECT_TRUE(Exists("work/k.dat"));
  EXPECT_FALSE(Exists("outside/k.dat"));
}

// A planted link at the old fixed name of a draft is never written through;
// every draft has a name of its own; a stale draft is removed at start-up
// and one in use is not, nor a link.
TEST_F(PosixDiskTest, TemporaryFilesHaveNamesOfTheirOwn) {
  Put("outside/victim", "keep");
  Link(".design.002.tmp", "../outside/victim");
  std::string first, second;
  std::unique_ptr<DiskFile> a, b;
  ASSERT_FALSE(disk_->CreateTemporary(".design.002.tmp", &first, &a));
  ASSERT_FALSE(disk_->CreateTemporary(".design.002.tmp", &second, &b));
  EXPECT_NE(first, second);
  for (const std::string& name : {first, second}) {
    EXPECT_TRUE(IsTemporaryName(".design.002.tmp", name)) << name;
    EXPECT_NE(name, ".design.002.tmp");
  }
  ASSERT_FALSE(a->WriteAt(0, "draft", 5));
  EXPECT_EQ(Read("outside/victim"), "keep");

  Put("work/.design.002.tmp.Stale1", "old");  // a killed program's draft
  Put("work/.design.002.tmpfoo", "not ours");
  b.reset();  // closed, no longer held: stale as well
  PosixDisk starting;
  starting.RemoveStaleTemporaries(".design.002.tmp");
  EXPECT_FALSE(Exists("work/.design.002.tmp.Stale1"));
  EXPECT_FALSE(Exists("work/" + second));
  EXPECT_TRUE(Exists("work/" + first));  // in use
  EXPECT_TRUE(Exists("work/.design.002.tmp"));
  EXPECT_TRUE(Exists("work/.design.002.tmpfoo"));
  EXPECT_EQ(Read("outside/victim"), "keep");

  // A signal that ends the run takes the drafts still there with it.
  PosixDisk::RemoveTemporariesAtSignal();
  EXPECT_FALSE(Exists("work/" + first));
  EXPECT_EQ(disk_->Rename(first, "x"), kFileNotFound);
}

// Two open files of one file in this process: their locks conflict as two
// programs' do. Syncing the file and the directory works on a plain file
// system; the identity is the one stat gives.
TEST_F(PosixDiskTest, LocksWithoutWaitingSyncsAndIdentity) {
  Put("work/k.dat", "aaabbb");
  std::unique_ptr<DiskFile> mine, other;
  ASSERT_FALSE(disk_->Open("k.dat", /*writable=*/true, &mine));
  ASSERT_FALSE(disk_->Open("k.dat", /*writable=*/false, &other));
  EXPECT_EQ(other->TryLock(3, 3, /*exclusive=*/false), TryLockResult::kHeld);
  EXPECT_EQ(mine->TryLock(0, 3, /*exclusive=*/true), TryLockResult::kHeld);
  mine->Unlock(0, 3);
  EXPECT_EQ(mine->TryLock(0, 0, /*exclusive=*/true), TryLockResult::kBusy);
  EXPECT_EQ(mine->TryLock(0, 0, /*exclusive=*/false), TryLockResult::kHeld);
  mine->Unlock(0, 0);
  other->Unlock(3, 3);
  EXPECT_EQ(mine->TryLock(0, 0, /*exclusive=*/true), TryLockResult::kHeld);
  EXPECT_EQ(other->TryLock(5, 1, /*exclusive=*/false), TryLockResult::kBusy);

  ASSERT_FALSE(mine->WriteAt(6, "ccc", 3));
  EXPECT_FALSE(mine->Sync());
  EXPECT_FALSE(other->Sync());  // read only, as fdatasync allows
  EXPECT_FALSE(disk_->SyncDirectory());
  EXPECT_EQ(Read("work/k.dat"), "aaabbbccc");

  struct stat st;
  ASSERT_EQ(::stat(Path("work/k.dat").c_str(), &st), 0);
  uint64_t device = 0, inode = 0;
  ASSERT_FALSE(other->Identity(&device, &inode));
  EXPECT_EQ(device, static_cast<uint64_t>(st.st_dev));
  EXPECT_EQ(inode, static_cast<uint64_t>(st.st_ino));
  ASSERT_FALSE(disk_->Remove("k.dat"));  // the open file keeps its identity
  uint64_t still_device = 0, still_inode = 0;
  ASSERT_FALSE(other->Identity(&still_device, &still_inode));
  EXPECT_EQ(still_inode, inode);
}

// Exact names: the bytes given, never another case, never through a link
// unless asked; a file is created only where nothing has the name.
TEST_F(PosixDiskTest, ExactNamesAreNeverAnotherCaseOrALink) {
  Put("work/k.dat", "kort");
  Put("outside/secret", "outside");
  ::mkdir(Path("work/dir").c_str(), 0755);
  ASSERT_EQ(::mkfifo(Path("work/fifo").c_str(), 0644), 0);
  Link("in", "k.dat");
  Link("out", "../outside/secret");
  Link("dangling", "nowhere");
  const struct {
    const char* name;
    EntryKind kind;
  } kinds[] = {{"k.dat", EntryKind::kRegular}, {"K.DAT", EntryKind::kNone},
               {"dir", EntryKind::kDirectory}, {"fifo", EntryKind::kPipe},
               {"in", EntryKind::kLink},       {"dangling", EntryKind::kLink},
               {"none", EntryKind::kNone}};
  for (const auto& k : kinds) EXPECT_EQ(disk_->KindOf(k.name), k.kind) << k.name;

  std::unique_ptr<DiskFile> file;
  EXPECT_EQ(disk_->OpenExactly("K.DAT", false, false, &file), kFileNotFound);
  for (const char* name : {"dir", "fifo", "in", "out", "dangling"}) {
    EXPECT_EQ(disk_->OpenExactly(name, /*writable=*/false, /*follow_links=*/false, &file),
              kFileAccessDenied)
        << name;
  }
  ASSERT_FALSE(disk_->OpenExactly("in", /*writable=*/true, /*follow_links=*/true, &file));
  EXPECT_EQ(file->SpeltName(), "in");
  EXPECT_EQ(disk_->OpenExactly("out", false, /*follow_links=*/true, &file), kPathNotFound);
  ASSERT_FALSE(disk_->OpenExactly("k.dat", /*writable=*/true, false, &file));
  EXPECT_EQ(file->SpeltName(), "k.dat");

  bool exists = false;
  for (const char* name : {"k.dat", "dir", "fifo", "in", "out", "dangling"}) {
    EXPECT_EQ(disk_->CreateExactly(name, &file, &exists), kFileAccessDenied) << name;
    EXPECT_TRUE(exists) << name;
  }
  EXPECT_FALSE(Exists("work/nowhere"));
  EXPECT_EQ(Read("work/k.dat"), "kort");
  EXPECT_EQ(Read("outside/secret"), "outside");
  ASSERT_FALSE(disk_->CreateExactly("K.DAT", &file, &exists));
  EXPECT_FALSE(exists);
  EXPECT_TRUE(Exists("work/K.DAT"));
  EXPECT_EQ(Read("work/k.dat"), "kort");

  EXPECT_EQ(disk_->RemoveExactly("Dangling"), kFileNotFound);
  ASSERT_FALSE(disk_->RemoveExactly("out"));
  EXPECT_FALSE(Exists("work/out"));
  EXPECT_EQ(Read("outside/secret"), "outside");
  EXPECT_EQ(disk_->RemoveExactly("dir"), kFileAccessDenied);
}

// On a file system that keeps inode generations (ext4 here), a file made in
// the inode of a removed one has another generation.
TEST_F(PosixDiskTest, TheGenerationTellsAReusedInodeApart) {
  Put("work/k.dat", "old");
  std::unique_ptr<DiskFile> file;
  ASSERT_FALSE(disk_->Open("k.dat", /*writable=*/false, &file));
  uint32_t generation = 0;
  if (!file->Generation(&generation)) GTEST_SKIP() << "no inode generations on this file system";
  bool reused = false;
  for (int attempt = 0; attempt < 20 && !reused; ++attempt) {
    uint64_t device = 0, inode = 0;
    ASSERT_FALSE(file->Identity(&device, &inode));
    ASSERT_TRUE(file->Generation(&generation));
    file.reset();
    ASSERT_FALSE(disk_->Remove("k.dat"));
    Put("work/k.dat", "new");
    ASSERT_FALSE(disk_->Open("k.dat", /*writable=*/false, &file));
    uint64_t new_device = 0, new_inode = 0;
    uint32_t new_generation = 0;
    ASSERT_FALSE(file->Identity(&new_device, &new_inode));
    ASSERT_TRUE(file->Generation(&new_generation));
    if (new_inode != inode) continue;
    reused = true;
    EXPECT_NE(new_generation, generation);
  }
  if (!reused) GTEST_SKIP() << "the file system gave no inode again";
}

TEST_F(PosixDiskTest, OpenOrCreateKeepsAnExistingFile) {
  std::unique_ptr<DiskFile> file;
  bool created = false;
  ASSERT_FALSE(disk_->OpenOrCreate("ny.dat", &file, &created));
  EXPECT_TRUE(created);
  ASSERT_FALSE(file->WriteAt(0, "abc", 3));
  ASSERT_FALSE(file->Close());
  ASSERT_FALSE(disk_->OpenOrCreate("ny.dat", &file, &created));
  EXPECT_FALSE(created);
  EXPECT_EQ(Read("work/ny.dat"), "abc");
  ::mkdir(Path("work/mappe.dat").c_str(), 0755);
  EXPECT_EQ(disk_->OpenOrCreate("mappe.dat", &file, &created), kFileAccessDenied);
  EXPECT_EQ(disk_->OpenOrCreate("../x.dat", &file, &created), kPathNotFound);
}

TEST_F(PosixDiskTest, ADiskForAnotherDirectory) {
  PosixDisk outside(Path("outside"));
  ASSERT_FALSE(outside.OpenError());
  std::unique_ptr<DiskFile> file;
  ASSERT_FALSE(outside.Create("k.dat", &file));
  ASSERT_FALSE(file->Close());
  EXPECT_TRUE(Exists("outside/k.dat"));
  EXPECT_FALSE(Exists("work/k.dat"));
  EXPECT_EQ(PosixDisk(Path("none")).OpenError(), kFileNotFound);
}

}  // namespace
}  // namespace vimo
